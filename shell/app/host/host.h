#pragma once

// Everything behind the host bridge for one run: the command registry, the services of
// the grant registered with it, and their start-up and exit steps.

#include "command_registry.h"
#include "data_folder.h"
#include "delayed_tasks.h"
#include "event_hub.h"
#include "host_bridge.h"
#include "resource_table.h"
#include "session_token_service.h"
#include "store_service.h"
#include "window.h"

#include <memory>
#include <optional>
#include <string>

namespace quillorn {

class Host {
public:
    explicit Host(std::string invoke_key);
    ~Host();

    // Registers every service of the grant, and the session token's. The window comes
    // later (set_main_window); until then the window commands fail. The session token
    // service starts asking the secret service at once.
    void register_services(const DataFolder&, const platform::UserFolders&, platform::EventLoop&);
    void set_main_window(platform::Window*);

    [[nodiscard]] const HostBridge& bridge() const { return m_bridge; }

    // The start-up step: opens "store.json" in the data folder.
    [[nodiscard]] Result<void> run_startup_steps();
    // After the event loop has ended: every open store is written.
    void run_exit_steps();

    // The page of a window was replaced: its listeners and handles are gone.
    void page_replaced(std::string_view window_label);

private:
    class LoopTasks;

    void tell_page_host_state();

    CommandRegistry m_registry;
    HostBridge m_bridge;
    EventHub m_events;
    ResourceTable m_resources;
    std::unique_ptr<LoopTasks> m_tasks;
    std::unique_ptr<StoreService> m_stores;
    std::unique_ptr<SessionTokenService> m_session_token;
    platform::Window* m_main_window { nullptr };
};

// The file the program opens at every start and writes at exit.
inline constexpr std::string_view startup_store_path = "store.json";
// In the data folder: the session token where no secret service answers.
inline constexpr std::string_view session_token_file = "session-token";

} // namespace quillorn
