#pragma once

// The application as built-in configuration: the window, the portal's origin and its
// asset server, and the certificate the web view trusts. Built once at start, on the
// builder thread, then read-only.

#include "asset_server.h"
#include "result.h"
#include "web_view_settings.h"
#include "window.h"

#include <memory>
#include <optional>
#include <string>

namespace quillorn {

struct AppDescription {
    platform::WindowSettings window;
    std::string scheme;
    std::string origin;
    std::string first_address;
    std::shared_ptr<const AssetServer> asset_server;
    std::optional<platform::TrustedCertificate> trusted_certificate;
};

// Fails when the catalogue has no host document or the configured certificate file
// cannot be read.
[[nodiscard]] Result<AppDescription> build_app_description();

} // namespace quillorn
