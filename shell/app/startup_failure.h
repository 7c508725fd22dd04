#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// Where start-up failed; each stage has its own fixed wording on standard error.
enum class StartupStage {
    BuilderThread, // the thread that builds the application description could not start
    Description,   // building the application description failed
    Application,   // building the application (event loop, request handling) failed
    Setup,         // creating the window and web view, or a start-up step, failed
};

[[nodiscard]] std::string startup_failure_message(StartupStage, std::string_view description);

// Writes the stage's message to standard error and ends the process at once, abnormally:
// no unwinding, no exit handlers, nothing saved.
[[noreturn]] void fail_startup(StartupStage, std::string_view description);

} // namespace quillorn
