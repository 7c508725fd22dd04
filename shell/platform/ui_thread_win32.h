#pragma once

// The event loop's thread on Windows: the window, the web view and every WebView2 object
// belong to it, and worker threads hand their results back to it through here.

#include <functional>

namespace quillorn::platform::win32 {

// Runs task on the event loop's thread, in order with the window's messages. Safe from
// any thread; a task posted after the loop's thread is gone never runs.
void run_on_ui_thread(std::function<void()> task);

// Pumps the loop's messages until done() holds, from inside a call on the loop's thread
// (WebView2 answers its creation requests through these messages). False when the loop
// was asked to quit meanwhile; the request to quit stays for the outer loop.
[[nodiscard]] bool pump_messages_until(const std::function<bool()>& done);

} // namespace quillorn::platform::win32
