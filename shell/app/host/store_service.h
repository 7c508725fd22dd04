#pragma once

// The key-value store service: JSON files in the application's data folder that the page
// opens by path and reads and changes through the bridge. Every change is announced as
// the event "store:change" and saved automatically a moment later; at exit every open
// store is written.

#include "command_registry.h"
#include "confined_path.h"
#include "delayed_tasks.h"
#include "event_hub.h"
#include "key_value_store.h"
#include "resource_table.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quillorn {

inline constexpr std::chrono::milliseconds default_auto_save_delay { 100 };

struct StoreOptions {
    StoreValue defaults = StoreValue::object();
    std::optional<std::chrono::milliseconds> auto_save { default_auto_save_delay }; // none: only on save and at exit
    StoreFileForm form { StoreFileForm::Pretty };
    bool create_new { false };        // start empty (plus defaults) whatever the file holds
    bool override_defaults { false }; // defaults win over what the file holds
};

class StoreService {
public:
    StoreService(ConfinedFolder, DelayedTasks&, ResourceTable&, EventHub&);
    ~StoreService();

    void register_commands(CommandRegistry&);

    // Opens a store for the program itself (not through a page's handle); it stays open
    // until exit. A missing file gives an empty store; a file that cannot be read is moved
    // aside (to "<name>.damaged-<milliseconds since 1970>"), said so on standard error, and
    // the store starts empty. Only a path outside the data folder fails.
    [[nodiscard]] Result<void> open(std::string_view path, StoreOptions = {});

    // Writes every open store whose file does not hold its content: changed ones, and
    // those without a file. A store read and left alone is not written. One that cannot be written is reported on standard
    // error and otherwise left alone: the program is ending either way.
    void save_all();

    // The content of an open store, for the program's own reads.
    [[nodiscard]] const KeyValueStore* find(std::string_view path) const;

private:
    struct OpenStore;
    struct Handle;

    Result<std::shared_ptr<OpenStore>> open_store(std::string_view path, StoreOptions);
    Result<std::shared_ptr<OpenStore>> store_of(const Json& args) const;
    void announce(const OpenStore&, const std::vector<StoreChange>&);
    void changed(const std::shared_ptr<OpenStore>&, const std::vector<StoreChange>&);
    Result<void> save(OpenStore&);
    // Lays what the store's file holds over its defaults, or moves an unreadable file aside.
    Result<std::vector<StoreChange>> read_into(OpenStore&);

    ConfinedFolder m_folder;
    DelayedTasks& m_tasks;
    ResourceTable& m_resources;
    EventHub& m_events;
    std::map<std::string, std::shared_ptr<OpenStore>, std::less<>> m_stores; // by normalised relative path
};

} // namespace quillorn
