#pragma once

// Answers the web context's requests for the application's private origin.

#include "web_view_settings.h"

#include <webkit2/webkit2.h>

namespace quillorn::platform::gtk {

// Registers the scheme on the context as secure and CORS-enabled and routes every request
// to the origin's handler on a pool of worker threads. The pool lives as long as the
// context: the context owns it through the registration's destroy notifier.
void register_private_origin(WebKitWebContext*, PrivateOrigin);

} // namespace quillorn::platform::gtk
