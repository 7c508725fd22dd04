#pragma once

#include <string>
#include <string_view>

namespace quillorn {

enum class NavigationDecision {
    Allow,            // stays inside the application's own origin
    LoadOwnSpelling,  // ours, but with scheme or host in other letter case: load it as
                      // own_spelling() gives it, or the page would run under an origin
                      // of its own, with none of the student's stored data
    OpenInBrowser,    // a web or mail address: the system's browser or mail program takes it
    Refuse,           // anything else (file:, data:, javascript:, unknown schemes)
};

enum class Frame {
    Main,   // the window's own document
    Nested, // a frame inside it (the inline PDF viewer)
};

// What a navigation (a link click, a form, a script assigning location, a meta refresh,
// a request for a new window) may do. The window must never be carried away from the
// portal: only the application's origin loads in its main frame. A blob: document would
// replace the portal with a page that has no way back, so only nested frames may hold
// one, and only of the portal's own objects. about: documents are refused in every
// frame: the portal never loads one. Web addresses go to the system's browser.
[[nodiscard]] NavigationDecision decide_navigation(std::string_view address, std::string_view app_origin, Frame = Frame::Main);

// For LoadOwnSpelling: the address with the origin written exactly as `origin`.
[[nodiscard]] std::string own_spelling(std::string_view address, std::string_view origin);

// True when the address belongs to exactly this origin (same scheme, host and port,
// no user information), compared without regard to the case of scheme and host.
[[nodiscard]] bool is_same_origin(std::string_view address, std::string_view origin);

} // namespace quillorn
