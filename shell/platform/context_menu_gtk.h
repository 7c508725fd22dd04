#pragma once

#include <webkit2/webkit2.h>

namespace quillorn::platform::gtk {

// Cuts the web view's own context menu down to the editing items the shared rule keeps
// (kept_context_menu_items), and shows none where nothing is left.
void restrict_context_menu(WebKitWebView*);

} // namespace quillorn::platform::gtk
