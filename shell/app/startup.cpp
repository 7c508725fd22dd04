#include "app_description.h"
#include "app_identity.h"
#include "build_flavour.h"
#include "builder_thread.h"
#include "data_folder.h"
#include "error_dialog.h"
#include "event_loop.h"
#include "host.h"
#include "installed_font_family.h"
#include "invoke_key.h"
#include "launch_environment.h"
#include "main_web_view_settings.h"
#include "page_font.h"
#include "single_instance.h"
#include "startup_failure.h"
#include "window.h"

#include <cstdlib>
#include <future>
#include <iostream>
#include <sys/stat.h>
#include <optional>
#include <unistd.h>

namespace quillorn {

namespace {

// A failure the user can often put right (a folder they cannot write, a file in the way):
// on standard error, and in a dialog for a desktop that shows no standard error.
[[noreturn]] void fail(StartupStage stage, std::string_view description)
{
    fail_startup(stage, description, platform::show_error_dialog);
}

} // namespace

int run_quillorn(const BuildFlavour& flavour)
{
    // Every WebKit build opens a remote-inspector port when these are set. Only the
    // WebDriver test build may keep them; they are cleared before any thread starts.
    if (!platform::automation_built_in()) {
        unsetenv("WEBKIT_INSPECTOR_SERVER");
        unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }

    // The web view's processes inherit the environment; set before any thread starts,
    // as setenv is not safe beside other threads.
    auto environment = settings_for_web_view([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    for (const auto& setting : environment)
        setenv(setting.name.c_str(), setting.value.c_str(), 1);

    // The profile first: a second start on it only hands over to the running one.
    auto user_folders = platform::user_folders();
    if (!user_folders)
        fail(StartupStage::Setup, user_folders.error());
    auto folder = prepare_data_folder(data_folder_in(*user_folders, application_identifier));
    if (!folder)
        fail(StartupStage::Setup, folder.error());
    auto instance = platform::SingleInstance::claim(folder->root, std::string(application_identifier));
    if (!instance)
        fail(StartupStage::Setup, instance.error());
    if ((*instance)->role() == platform::SingleInstance::Role::AlreadyRunning) {
        std::cerr << "quillorn: " << (*instance)->message() << "\n";
        return 0;
    }
    // From here on whatever the app and its web processes write (the profile, the store,
    // caches) is the user's alone. Programs the student opens get the old mask back.
    const mode_t started_with_mask = ::umask(077);

    // Read from the system's font configuration (10-20 ms here), beside the toolkit's
    // start; the web view is made with it. The locale is set before that thread starts.
    platform::EventLoop::adopt_locale_from_environment();
    auto page_font = std::async(std::launch::async, [] { return page_font_style_sheet(platform::installed_font_family); });

    // The start-up thread keeps its default name: on Linux, naming it would rename the
    // whole process, which ps, top and the system monitor must show as "quillorn".

    // The host bridge and this run's invoke key.
    auto invoke_key = make_invoke_key();
    if (!invoke_key)
        fail(StartupStage::Application, invoke_key.error());
    // Everything behind the bridge; its services and their start-up and exit steps are
    // registered once the data folder is known.
    Host host { std::move(*invoke_key) };

    // The application description, built on a thread of its own.
    // A failure there is reported back here: only this thread may show the dialog.
    std::optional<Result<AppDescription>> built;
    run_on_builder_thread([&built] { built = build_app_description(); });
    if (!*built)
        fail(StartupStage::Description, built->error());
    std::optional<AppDescription> description = std::move(**built);

    // The application: the event loop with its display.
    auto loop = platform::EventLoop::create(package_name, product_name);
    if (!loop)
        fail(StartupStage::Application, loop.error());

    // Run the loop; once it is ready, the main window, then the services' start-up steps.
    std::unique_ptr<platform::Window> window;
    (*instance)->on_activation([&window] {
        if (window)
            window->present();
    });
    (*loop)->run([&] {
        host.register_services(*folder, *user_folders, **loop);
        auto settings = main_web_view_settings(*description, *folder, host, flavour, page_font.get());
        settings.environment_not_inherited = names_of(environment);
        settings.launch_file_creation_mask = started_with_mask;
        auto created = platform::Window::create(**loop, description->window, std::move(settings));
        if (!created)
            fail(StartupStage::Setup, created.error());
        window = std::move(*created);
        host.set_main_window(window.get());

        if (auto started = host.run_startup_steps(); !started)
            fail(StartupStage::Setup, started.error());
    });

    // The window is gone and the loop has ended.
    host.set_main_window(nullptr);
    window.reset();
    host.run_exit_steps();
    return 0;
}

} // namespace quillorn
