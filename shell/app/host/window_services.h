#pragma once

// window.* and webview.*: read-only queries of the main window and its web view, and the
// maximise toggle of a drag region. The window exists only once the event loop is
// ready; until then every such command fails.

#include "command_registry.h"
#include "window.h"

#include <functional>

namespace quillorn {

// window_for(label) is the open window with that label, or null.
using WindowLookup = std::function<platform::Window*(std::string_view label)>;

void register_window_services(CommandRegistry&, WindowLookup);

} // namespace quillorn
