// The Windows program. The window and its web view are not part of this build yet: start-up
// takes the data folder and the instance lock, builds the application description, finds
// the web view's runtime through the loader, and then ends as a failed start-up.

#include "app_description.h"
#include "app_identity.h"
#include "builder_thread.h"
#include "data_folder.h"
#include "error_dialog.h"
#include "invoke_key.h"
#include "runtime_missing_dialog_win32.h"
#include "single_instance.h"
#include "startup_failure.h"
#include "user_folders.h"
#include "webview2_loader_win32.h"

#include <iostream>
#include <optional>
#include <stdlib.h>

#include <windows.h>

namespace quillorn {
namespace {

// Failures the student can do something about are also shown in the error dialog.
[[noreturn]] void fail_with_dialog(StartupStage stage, std::string_view description)
{
    fail_startup(stage, description, platform::show_error_dialog);
}

// Step 7 needs the web view's runtime; without it the student is told where to get it.
Result<std::string> web_view_runtime()
{
    auto loader = platform::WebView2Loader::load();
    if (!loader)
        return Error { loader.error() };
    return loader->installed_runtime_version();
}

} // namespace
} // namespace quillorn

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace quillorn;

    // The C runtime's abort() would otherwise ask with a message box in a GUI program. A
    // failed start writes its message to standard error and ends at once with status 3.
    _set_error_mode(_OUT_TO_STDERR);

    // The profile and its lock first: a second start on it only hands over to the running
    // one (its window, or the dialog it shows) and never reaches a dialog of its own.
    auto user_folders = platform::user_folders();
    if (!user_folders)
        fail_with_dialog(StartupStage::Setup, user_folders.error());
    auto folder = prepare_data_folder(data_folder_in(*user_folders, application_identifier));
    if (!folder)
        fail_with_dialog(StartupStage::Setup, folder.error());
    auto instance = platform::SingleInstance::claim(folder->root, std::string(application_identifier));
    if (!instance)
        fail_with_dialog(StartupStage::Setup, instance.error());
    if ((*instance)->role() == platform::SingleInstance::Role::AlreadyRunning) {
        std::cerr << "quillorn: " << (*instance)->message() << std::endl;
        return 0;
    }

    auto invoke_key = make_invoke_key();
    if (!invoke_key)
        fail_startup(StartupStage::Application, invoke_key.error());

    std::optional<AppDescription> description;
    run_on_builder_thread([&description] {
        auto built = build_app_description();
        if (!built)
            fail_startup(StartupStage::Description, built.error());
        description = std::move(*built);
    });

    auto runtime = web_view_runtime();
    if (!runtime) {
        // The task dialog has told the student; no second dialog repeats it.
        platform::win32::show_runtime_missing_dialog();
        fail_startup(StartupStage::Setup, runtime.error());
    }
    fail_with_dialog(StartupStage::Setup, "the WebView2 Runtime " + *runtime + " is installed, but the web view is not part of this build yet");
}
