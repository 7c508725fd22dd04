#include "app_description.h"
#include "app_identity.h"
#include "build_flavour.h"
#include "builder_thread.h"
#include "data_folder.h"
#include "event_loop.h"
#include "host_bridge.h"
#include "invoke_key.h"
#include "services.h"
#include "single_instance.h"
#include "startup_failure.h"
#include "window.h"

#include <cstdlib>
#include <iostream>
#include <sys/stat.h>
#include <optional>
#include <pthread.h>
#include <pwd.h>
#include <unistd.h>

namespace quillorn {

namespace {

const char* home_folder()
{
    if (const char* home = std::getenv("HOME"))
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_dir : nullptr;
}

// The main window's web view: the profile in the data folder, the private origin served
// by the asset server, and the host bridge.
platform::WebViewSettings web_view_settings(const AppDescription& description, const DataFolder& folder, const HostBridge& bridge, const BuildFlavour& flavour, mode_t started_with_mask)
{
    platform::WebViewSettings settings;
    settings.data_directory = folder.web_data;
    settings.cache_directory = folder.web_cache;
    settings.private_origin = {
        description.scheme,
        description.origin,
        [server = description.asset_server](std::string_view address) { return server->respond(address); },
    };
    settings.first_address = description.first_address;
    settings.document_start_scripts.push_back(bridge.page_script());
    for (const auto& script : flavour.extra_document_start_scripts)
        settings.document_start_scripts.push_back(script);
    settings.host_channel = platform::HostChannel {
        bridge.relay_script(),
        [&bridge](const platform::HostCall& call) { return bridge.handle_call(call.origin, call.message); },
    };
    settings.trusted_certificate = description.trusted_certificate;
    settings.application = { std::string(product_name), 0, 1, 0 };
    settings.console_messages = flavour.console_messages;
    settings.launch_file_creation_mask = started_with_mask;
    return settings;
}

} // namespace

int run_quillorn(const BuildFlavour& flavour)
{
    pthread_setname_np(pthread_self(), "main");

    // Every WebKit build opens a remote-inspector port when these are set. Only the
    // WebDriver test build may keep them; they are cleared before any thread starts.
    if (!platform::automation_built_in()) {
        unsetenv("WEBKIT_INSPECTOR_SERVER");
        unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }

    // The profile first: a second start on it only hands over to the running one.
    auto located = locate_data_folder(std::getenv("XDG_DATA_HOME"), home_folder(), application_identifier);
    if (!located)
        fail_startup(StartupStage::Setup, located.error());
    auto folder = prepare_data_folder(std::move(*located));
    if (!folder)
        fail_startup(StartupStage::Setup, folder.error());
    auto instance = platform::SingleInstance::claim(folder->root, std::string(application_identifier));
    if (!instance)
        fail_startup(StartupStage::Setup, instance.error());
    if ((*instance)->role() == platform::SingleInstance::Role::AlreadyRunning) {
        std::cerr << "quillorn: " << (*instance)->message() << "\n";
        return 0;
    }
    // From here on whatever the app and its web processes write (the profile, the store,
    // caches) is the user's alone. Programs the student opens get the old mask back.
    const mode_t started_with_mask = ::umask(077);

    // 1. The host bridge and this run's invoke key.
    auto invoke_key = make_invoke_key();
    if (!invoke_key)
        fail_startup(StartupStage::Application, invoke_key.error());
    const HostBridge bridge { std::move(*invoke_key), std::string(app_origin) };

    // 2 and 3. Host services and their start-up steps. The key-value store service
    // registers its steps here.
    Services services;

    // 4. The application description, built on a thread of its own.
    std::optional<AppDescription> description;
    run_on_builder_thread([&description] {
        auto built = build_app_description();
        if (!built)
            fail_startup(StartupStage::Description, built.error());
        description = std::move(*built);
    });

    // 5. The application: the event loop with its display.
    auto loop = platform::EventLoop::create(package_name, product_name);
    if (!loop)
        fail_startup(StartupStage::Application, loop.error());

    // 6 and 7. Run the loop; once it is ready, the main window and the start-up steps.
    std::unique_ptr<platform::Window> window;
    (*instance)->on_activation([&window] {
        if (window)
            window->present();
    });
    (*loop)->run([&] {
        auto created = platform::Window::create(**loop, description->window, web_view_settings(*description, *folder, bridge, flavour, started_with_mask));
        if (!created)
            fail_startup(StartupStage::Setup, created.error());
        window = std::move(*created);

        if (auto started = services.run_startup_steps(); !started)
            fail_startup(StartupStage::Setup, started.error());
    });

    // The window is gone and the loop has ended.
    window.reset();
    services.run_exit_steps();
    return 0;
}

} // namespace quillorn
