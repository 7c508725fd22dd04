/*
 * Turns built-in settings into the description that start-up works from. It checks the embedded
 * catalogue for its host document and reads the optional certificate file first, and fills in the
 * window, the origin and the asset server after that, so a failure returns an error and no
 * half-built description.
 */
#include "app_description.h"

#include "app_identity.h"
#include "asset_catalogue.h"
#include "build_settings.h"
#include "window_icons.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quillorn {

namespace {

Result<std::optional<platform::TrustedCertificate>> read_trusted_certificate()
{
    std::string_view file = build_settings::trusted_certificate_file;
    // An empty setting means that no certificate is configured. That is success with an empty
    // optional, kept apart from the error for a configured file that cannot be opened.
    if (file.empty())
        return std::optional<platform::TrustedCertificate> {};

    std::ifstream stream { std::string(file), std::ios::binary };
    if (!stream)
        return Error { "the trusted certificate file \"" + std::string(file) + "\" cannot be read: " + std::strerror(errno) };
    std::ostringstream pem;
    pem << stream.rdbuf();
    return std::optional<platform::TrustedCertificate> { platform::TrustedCertificate { pem.str(), std::string(build_settings::trusted_certificate_host) } };
}

} // namespace

Result<AppDescription> build_app_description()
{
    const AssetCatalogue& catalogue = embedded_asset_catalogue();
    if (!catalogue.find("/index.html"))
        return Error { "the embedded asset catalogue has no host document \"/index.html\"" };

    auto certificate = read_trusted_certificate();
    if (!certificate)
        return Error { certificate.error() };

    AppDescription description;
    description.window = platform::WindowSettings {
        .label = "main",
        .title = std::string(product_name),
        .inner_size = { 1200, 800 },
        .minimum_inner_size = { 800, 600 },
        .icons = window_icons(),
        .background_colour = std::string(page_background_colour),
    };
    description.scheme = std::string(app_scheme);
    description.origin = std::string(app_origin);
    description.first_address = description.origin + "/";
    // Held through a shared pointer to const, so copies of the description share one server and
    // cannot change it.
    description.asset_server = std::make_shared<const AssetServer>(catalogue, description.origin, std::string(content_security_policy));
    description.trusted_certificate = std::move(*certificate);
    return description;
}

} // namespace quillorn
