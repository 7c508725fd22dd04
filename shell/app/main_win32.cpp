// The Windows program: the start-up of the desktop app on WebView2, in the same order as
// on Linux (shell/app/startup.cpp), with the Windows services in place of the Linux ones.

#include "app_description.h"
#include "app_identity.h"
#include "builder_thread.h"
#include "data_folder.h"
#include "error_dialog.h"
#include "event_loop.h"
#include "host.h"
#include "installed_font_family.h"
#include "invoke_key.h"
#include "main_web_view_settings.h"
#include "page_font.h"
#include "runtime_missing_dialog_win32.h"
#include "single_instance.h"
#include "startup_failure.h"
#include "user_folders.h"
#include "webview2_loader_win32.h"
#include "window.h"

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

// The web view's runtime, asked for before the window is made: without it the student
// is told where to get it.
Result<std::string> installed_runtime()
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

    // 1-3. The host bridge with this run's invoke key; its services and their start-up and
    // exit steps are registered once the event loop runs.
    auto invoke_key = make_invoke_key();
    if (!invoke_key)
        fail_startup(StartupStage::Application, invoke_key.error());
    Host host { std::move(*invoke_key) };

    // 4. The application description, on its builder thread; and the page's font, which
    // the system's font list decides.
    std::optional<AppDescription> description;
    run_on_builder_thread([&description] {
        auto built = build_app_description();
        if (!built)
            fail_startup(StartupStage::Description, built.error());
        description = std::move(*built);
    });
    std::string page_font = page_font_style_sheet(platform::installed_font_family);

    // 5. The event loop.
    auto loop = platform::EventLoop::create(package_name, product_name);
    if (!loop)
        fail_startup(StartupStage::Application, loop.error());

    // 6-7. Once the loop runs: the main window with its web view, then the start-up step.
    std::unique_ptr<platform::Window> window;
    (*instance)->on_activation([&window] {
        if (window)
            window->present();
    });
    bool exit_steps_done = false;
    auto exit_steps = [&] {
        if (std::exchange(exit_steps_done, true))
            return;
        host.set_main_window(nullptr);
        window.reset();
        host.run_exit_steps();
    };
    (*loop)->on_session_end(exit_steps);
    (*loop)->run([&] {
        host.register_services(*folder, *user_folders, **loop);
        if (auto runtime = installed_runtime(); !runtime) {
            // The task dialog has told the student; no second dialog repeats it.
            platform::win32::show_runtime_missing_dialog();
            fail_startup(StartupStage::Setup, runtime.error());
        }
        auto created = platform::Window::create(**loop, description->window, main_web_view_settings(*description, *folder, host, BuildFlavour {}, page_font));
        if (!created)
            fail_with_dialog(StartupStage::Setup, created.error());
        window = std::move(*created);
        host.set_main_window(window.get());

        if (auto started = host.run_startup_steps(); !started)
            fail_with_dialog(StartupStage::Setup, started.error());
    });

    // 8. The window is gone and the loop has ended: every open store is written.
    exit_steps();
    return 0;
}
