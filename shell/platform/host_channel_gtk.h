#pragma once

// The host channel on WebKitGTK: a script message handler in an isolated script world,
// and the relay script that runs there. Page scripts live in the main world and can see
// neither; the relay stamps each call with its document's origin and frame.

#include "web_view_settings.h"

#include <string_view>
#include <webkit2/webkit2.h>

namespace quillorn::platform::gtk {

// channel must outlive the content manager's use of it.
void install_host_channel(WebKitUserContentManager*, const HostChannel& channel, const char* const* allow_list);

// Calls receiveFromHost(message) in the channel's world of the view's main frame.
void post_to_host_channel(WebKitWebView*, std::string_view message);

} // namespace quillorn::platform::gtk
