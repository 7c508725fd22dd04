#pragma once

// The application's fixed identity and built-in configuration.

#include "app_version.h"

#include <string_view>

namespace quillorn {

inline constexpr std::string_view product_name = "Quillorn";
inline constexpr std::string_view product_version = app_version::text;
inline constexpr std::string_view application_identifier = "com.quillorn.app";
inline constexpr std::string_view package_name = "quillorn";

// The portal's page colour (--color-page in portal/views/style/tokens.css), which the
// window shows until the page's first frame.
inline constexpr std::string_view page_background_colour = "#f9fafb";

#if defined(_WIN32)
// WebView2 documents origin-based storage (the database, local storage) and the APIs of a
// secure context (the response cache) for an https host whose requests the app answers
// itself (WebResourceRequested); for a registered custom scheme it promises the secure
// context only. Every request to this host is answered by the request handler and never
// reaches the network.
inline constexpr std::string_view app_scheme = "https";
inline constexpr std::string_view app_origin = "https://app.localhost";
#else
inline constexpr std::string_view app_scheme = "quillorn";
inline constexpr std::string_view app_origin = "quillorn://app.localhost";
#endif

inline constexpr std::string_view content_security_policy
    = "default-src 'self'; connect-src 'self' https:; img-src 'self' data: blob: https:; "
      "media-src 'self' blob: https:; script-src 'self'; style-src 'self' 'unsafe-inline'; "
      "frame-src blob: 'self'; object-src blob: 'self'";

} // namespace quillorn
