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

// The title of the dialog that shows a start-up failure to a desktop user.
inline constexpr std::string_view startup_failure_title = "Quillorn";

// Shows a start-up failure to the desktop user and returns once they have closed it, or
// at once where it cannot (no display): the platform's error dialog.
using StartupFailureDialog = bool (*)(std::string_view title, std::string_view message);

// Writes the stage's message to standard error, shows it in the dialog when one is
// given, then ends the process at once, abnormally: no unwinding, no exit handlers,
// nothing saved. Call it on the start-up thread when giving a dialog.
[[noreturn]] void fail_startup(StartupStage, std::string_view description, StartupFailureDialog = nullptr);

} // namespace quillorn
