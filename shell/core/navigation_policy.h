#pragma once

#include <string_view>

namespace quillorn {

enum class NavigationDecision {
    Allow,         // stays inside the application's own origin
    OpenInBrowser, // a web or mail address: the system's browser or mail program takes it
    Refuse,        // anything else (file:, data:, javascript:, unknown schemes)
};

// What a navigation of the main window (a link click, a form, a script assigning
// location, a request for a new window) may do. The window must never be carried away
// from the portal: only the application's origin, its blob: addresses and about:blank
// load in place; web addresses go to the system's browser.
[[nodiscard]] NavigationDecision decide_navigation(std::string_view address, std::string_view app_origin);

// True when the address belongs to exactly this origin (same scheme, host and port,
// no user information), compared without regard to the case of scheme and host.
[[nodiscard]] bool is_same_origin(std::string_view address, std::string_view origin);

} // namespace quillorn
