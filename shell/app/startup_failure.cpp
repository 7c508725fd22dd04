#include "startup_failure.h"

#include <cstdlib>
#include <unistd.h>

namespace quillorn {

std::string startup_failure_message(StartupStage stage, std::string_view description)
{
    switch (stage) {
    case StartupStage::BuilderThread:
        return "unable to create thread with 8MiB stack: " + std::string(description);
    case StartupStage::Description:
        return std::string(description);
    case StartupStage::Application:
        return "error while running Quillorn: " + std::string(description);
    case StartupStage::Setup:
        return "Failed to setup app: " + std::string(description);
    }
    return std::string(description);
}

void fail_startup(StartupStage stage, std::string_view description, StartupFailureDialog dialog)
{
    // Straight to the descriptor: abort() discards whatever stdio still buffers. Written
    // before the dialog, so the line is there whatever becomes of the dialog.
    auto message = startup_failure_message(stage, description);
    auto line = message + "\n";
    std::size_t written = 0;
    while (written < line.size()) {
        ssize_t result = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (result <= 0)
            break;
        written += static_cast<std::size_t>(result);
    }
    if (dialog)
        (void)dialog(startup_failure_title, message);
    std::abort();
}

} // namespace quillorn
