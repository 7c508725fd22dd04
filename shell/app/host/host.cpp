/*
 * Connects the services to one command registry and runs their start-up and exit steps.
 * register_services must come before run_startup_steps, which uses the store service without
 * checking that it exists. The window is set separately and may be null. Calls come in through the
 * bridge and the registry, while events go out through the delivery function to the window
 * labelled "main".
 */
#include "host.h"

#include "app_identity.h"
#include "build_settings.h"
#include "host_services.h"
#include "image_decoder.h"
#include "secret_store.h"
#include "window_services.h"

#include <iostream>

namespace quillorn {

// Lets the store service schedule work on the real event loop through the DelayedTasks interface.
// It keeps a reference, so the loop must outlive it.
class Host::LoopTasks final : public DelayedTasks {
public:
    explicit LoopTasks(platform::EventLoop& loop)
        : m_loop(loop)
    {
    }
    TaskId run_after(std::chrono::milliseconds delay, std::function<void()> task) override { return m_loop.run_after(delay, std::move(task)); }
    void cancel(TaskId id) override { m_loop.cancel(id); }

private:
    platform::EventLoop& m_loop;
};

// m_registry is declared before m_bridge, so it is already constructed when the bridge receives
// it.
Host::Host(std::string invoke_key)
    : m_bridge(std::move(invoke_key), m_registry)
{
}

// Defined here because LoopTasks is incomplete in the header, and unique_ptr needs the complete
// type to delete it.
Host::~Host() = default;

void Host::register_services(const DataFolder& folder, const platform::UserFolders& user, platform::EventLoop& loop)
{
    // The page may name files inside the data folder, never in the web view's own parts,
    // the session token's file or the instance lock: a store opened on one of them would
    // be written back at exit over what it holds.
    ConfinedFolder confined { folder.root, { folder.web_data, folder.web_cache, folder.root / session_token_file, folder.root / "instance.lock" } };
    for (auto& file : platform::desktop_secret_store_files(folder.root))
        confined.off_limits.push_back(std::move(file));
    std::string application(application_identifier);

    // m_main_window is read anew for each message, so a message sent before the window is set or
    // after the exit steps began is dropped.
    m_events.set_delivery([this](std::string_view window_label, const std::string& message) {
        if (m_main_window && window_label == "main")
            m_main_window->post_to_page(message);
    });
    register_app_service(m_registry, m_events,
        { std::string(product_name), std::string(product_version), application, platform::web_view_version(), std::string(build_settings::package_kind) });
    register_event_service(m_registry, m_events);
    register_window_services(m_registry, [this](std::string_view label) { return label == "main" ? m_main_window : nullptr; });
    register_path_service(m_registry, {
        { "app_data", folder.root.string() },
        { "app_local_data", (user.local_data / application).string() },
        { "app_config", (user.config / application).string() },
        { "app_cache", (user.cache / application).string() },
        { "home", user.home.string() },
        { "data", user.data.string() },
        { "config", user.config.string() },
        { "cache", user.cache.string() },
        { "temp", user.temp.string() },
    });
    register_image_service(m_registry, m_resources, platform::decode_image, confined);
    register_resource_service(m_registry, m_resources);
    register_unsupported_services(m_registry);

    m_tasks = std::make_unique<LoopTasks>(loop);
    // The store service is handed the tasks object by dereference, so that is made first. As
    // members are destroyed in reverse order, it also goes after the stores.
    m_stores = std::make_unique<StoreService>(confined, *m_tasks, m_resources, m_events);
    m_stores->register_commands(m_registry);

    // Beyond the grant's services: the session token, protected at rest.
    m_session_token = std::make_unique<SessionTokenService>(
        platform::make_desktop_secret_store(std::string(product_name) + " session", folder.root),
        folder.root / session_token_file,
        [](std::string_view warning) { std::cerr << "quillorn: " << warning << std::endl; });
    m_session_token->register_commands(m_registry);
    // Set before start, so that a change reported during start is not missed.
    m_session_token->on_stored_changed([this] { tell_page_host_state(); });
    m_session_token->start();
}

void Host::set_main_window(platform::Window* window)
{
    m_main_window = window;
    tell_page_host_state();
}

void Host::tell_page_host_state()
{
    // Needs both the window and the token service; a call made before both exist does nothing.
    if (m_main_window && m_session_token)
        m_main_window->set_host_state_script(HostBridge::state_script(m_session_token->token_stored()));
}

Result<void> Host::run_startup_steps()
{
    return m_stores->open(startup_store_path);
}

void Host::run_exit_steps()
{
    // Cleared first, so that events raised by the steps below are no longer posted to the window.
    m_main_window = nullptr;
    m_session_token.reset();
    // Null if the program ends before register_services has run.
    if (m_stores)
        m_stores->save_all();
}

void Host::page_replaced(std::string_view window_label)
{
    m_events.forget_window(window_label);
    // Handles are not kept apart by window: the whole table is cleared, whatever the label.
    m_resources.clear();
}

} // namespace quillorn
