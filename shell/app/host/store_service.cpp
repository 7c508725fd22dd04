/*
 * Keeps key-value stores in memory, each backed by one file in a confined folder, and answers the
 * store.* commands on them. Opening a path confines and normalises it and reads its file once;
 * later opens of that path share the same OpenStore from m_stores. A command finds its store
 * through its "rid", alters the content and passes the resulting changes to changed(), which marks
 * the store unsaved, emits the events and queues a delayed save. Writes go through save(), which
 * refuses a store marked unwritable. Run save_all() before destruction, because the destructor
 * only cancels queued saves.
 */
#include "store_service.h"

#include "atomic_file.h"
#include "path_functions.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace quillorn {

// One open store, shared by m_stores and the handles to it, so they all see the same content.
// Entries are not taken out of m_stores, so a store stays open as long as the service lives.
struct StoreService::OpenStore {
    OpenStore(std::string relative_path, std::filesystem::path file_path, StoreOptions store_options)
        : path(std::move(relative_path))
        , file(std::move(file_path))
        , options(std::move(store_options))
        , content(options.defaults, options.override_defaults ? KeyValueStore::Precedence::DefaultsWin : KeyValueStore::Precedence::FileWins, options.form)
    {
    }
    // The normalised relative path: the key in m_stores, and the "path" that events report.
    std::string path;
    std::filesystem::path file;
    StoreOptions options;
    // Must stay declared after options: members are built in declaration order, and this one is
    // built from options.defaults.
    KeyValueStore content;
    // Set while a delayed save is queued. Both the task and save() clear it, so a set value means
    // there is something to cancel.
    std::optional<DelayedTasks::TaskId> pending_save;
    // The file no longer holds the content: changed, or no file (yet) to hold it.
    bool unsaved { true };
    // Why the file must be left alone: it could not be read, nor moved aside.
    std::optional<std::string> unwritable;
};

// What a "rid" refers to in the resource table. Dropping a handle does not close the store, since
// m_stores holds it too.
struct StoreService::Handle : Resource {
    explicit Handle(std::shared_ptr<OpenStore> open_store)
        : store(std::move(open_store))
    {
    }
    std::shared_ptr<OpenStore> store;
};

namespace {

// The file's text; nothing when there is no file; an error when there is one that cannot
// be read, such as a folder or a file past the size limit.
Result<std::optional<std::string>> read_store_file(const std::filesystem::path& file)
{
    std::error_code error;
    // A missing file can set the error as well as the type, so not_found has to be tested before
    // the error; otherwise a store without a file would count as unreadable.
    auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return std::optional<std::string>();
    if (error)
        return Error { error.message() };
    if (status.type() == std::filesystem::file_type::directory)
        return Error { "it is a folder" };
    // A pipe or a device could block the read or never end it.
    if (status.type() != std::filesystem::file_type::regular)
        return Error { "it is not a regular file" };
    // The size is tested before anything is read, so an oversized file is not pulled into memory.
    // A file of exactly max_bytes is still accepted.
    auto size = std::filesystem::file_size(file, error);
    if (error)
        return Error { error.message() };
    if (size > store_limits::max_bytes)
        return Error { "it is larger than " + std::to_string(store_limits::max_bytes / (1024 * 1024)) + " MiB" };
    // Binary mode keeps line endings as they are on every platform.
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return Error { "it cannot be opened" };
    std::ostringstream text;
    // For an empty file this sets the fail bit on text, not on stream, so the result is an empty
    // text and not an error. That still differs from the empty optional that stands for a missing
    // file.
    text << stream.rdbuf();
    if (stream.bad())
        return Error { "reading it failed" };
    return std::optional<std::string>(text.str());
}

// A free name beside the file that says when and why it was put there.
std::filesystem::path damaged_name(const std::filesystem::path& file)
{
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string base = file.string() + ".damaged-" + std::to_string(now);
    std::filesystem::path name = base;
    std::error_code error;
    // symlink_status looks at the name itself, so a dangling link counts as taken too. Taken names
    // are followed by base-2, base-3 and so on.
    for (int attempt = 2; std::filesystem::exists(std::filesystem::symlink_status(name, error)); ++attempt)
        name = base + "-" + std::to_string(attempt);
    return name;
}

// Reads the options of store.load. An absent argument and a null one both keep the default from
// StoreOptions; a value of the wrong type is an error that names the argument.
Result<StoreOptions> options_from(const Json& args)
{
    StoreOptions options;
    if (auto defaults = args.find("defaults"); defaults != args.end() && !defaults->is_null()) {
        if (!defaults->is_object())
            return Error { "the argument \"defaults\" must be an object" };
        // Checked in place, before the copy below: copying recurses through the nesting, so a
        // refused value must not be copied.
        if (auto within = check_store_object(*defaults); !within)
            return Error { "the argument \"defaults\" is refused: " + within.error() };
        options.defaults = *defaults;
    }
    if (auto auto_save = args.find("autoSave"); auto_save != args.end() && !auto_save->is_null()) {
        // true gives the default delay, and false gives none, which leaves saving to store.save
        // and save_all().
        if (auto_save->is_boolean())
            options.auto_save = auto_save->get<bool>() ? std::optional(default_auto_save_delay) : std::nullopt;
        else if (auto_save->is_number_integer() && auto_save->get<std::int64_t>() >= 0 && auto_save->get<std::int64_t>() <= 24 * 3600 * 1000)
            options.auto_save = std::chrono::milliseconds(auto_save->get<std::int64_t>());
        else
            return Error { "the argument \"autoSave\" must be true, false or a delay in milliseconds" };
    }
    if (auto serializer = args.find("serializer"); serializer != args.end() && !serializer->is_null()) {
        // A value that is not a string equals neither name, so it ends in the same error as an
        // unknown name.
        if (*serializer == "json-pretty")
            options.form = StoreFileForm::Pretty;
        else if (*serializer == "json-compact")
            options.form = StoreFileForm::Compact;
        else
            return Error { "no store serializer is named " + serializer->dump() + " (there are \"json-pretty\" and \"json-compact\")" };
    }
    // Each pair ties an argument name to the option it sets, so both flags go through one check.
    for (auto [name, flag] : { std::pair { "createNew", &options.create_new }, std::pair { "overrideDefaults", &options.override_defaults } }) {
        if (auto value = args.find(name); value != args.end() && !value->is_null()) {
            if (!value->is_boolean())
                return Error { "the argument \"" + std::string(name) + "\" must be true or false" };
            *flag = value->get<bool>();
        }
    }
    return options;
}

Json entries_json(const std::vector<std::pair<std::string, StoreValue>>& entries)
{
    // Starting from array() makes an empty store give [] and not null. Two entries give
    // [["a",1],["b",2]], in the order received.
    Json list = Json::array();
    for (const auto& [key, value] : entries)
        list.push_back(Json::array({ key, value }));
    return list;
}

} // namespace

// Keeps references to the task queue, the resource table and the event hub, so all three must
// outlive the service.
StoreService::StoreService(ConfinedFolder folder, DelayedTasks& tasks, ResourceTable& resources, EventHub& events)
    : m_folder(std::move(folder))
    , m_tasks(tasks)
    , m_resources(resources)
    , m_events(events)
{
}

// Queued saves hold a plain pointer to this service and must not run after it is gone. Nothing is
// written here.
StoreService::~StoreService()
{
    for (auto& [path, store] : m_stores) {
        if (store->pending_save)
            m_tasks.cancel(*store->pending_save);
    }
}

// Gives the store at a path, creating it on the first open. If the path is open already, the
// options passed are ignored and the store keeps those it was first opened with. An unreadable
// file is reported but does not make the open fail.
Result<std::shared_ptr<StoreService::OpenStore>> StoreService::open_store(std::string_view path, StoreOptions options)
{
    auto file = confine_path(m_folder, path);
    if (!file)
        return Error { file.error() };
    // Paths that normalize() makes equal meet in one entry, so one file does not get two competing
    // contents.
    std::string relative = paths::normalize(path);
    if (auto open = m_stores.find(relative); open != m_stores.end())
        return open->second;

    auto store = std::make_shared<OpenStore>(relative, std::move(*file), std::move(options));
    // With create_new the file is not read and unsaved keeps its initial true, so the next save
    // replaces whatever the file held.
    if (!store->options.create_new) {
        // The changes reported by the load are dropped: no handle to this store exists yet.
        if (auto read = read_into(*store); !read)
            std::cerr << "quillorn: " << read.error() << "; the store starts empty\n";
    }
    m_stores.emplace(relative, store);
    return store;
}

// Serves both the first open and store.reload. On success it returns the changes the load made,
// for the caller to announce or drop; on failure the file has been moved aside or the store marked
// unwritable.
Result<std::vector<StoreChange>> StoreService::read_into(OpenStore& store)
{
    auto text = read_store_file(store.file);
    // A failed read and a text that load() rejects become the same kind of failed result, so both
    // take the path below.
    Result<std::vector<StoreChange>> loaded = text ? store.content.load(*text) : Result<std::vector<StoreChange>>(Error { text.error() });
    if (loaded) {
        // A file read whole holds the content already; a missing one is made at exit.
        store.unsaved = !*text;
        return loaded;
    }
    // Never written over: whatever it holds may still matter to someone. What is left
    // to write at exit is the content kept meanwhile.
    store.unsaved = true;
    std::string why = "the store \"" + store.path + "\" cannot be read (" + loaded.error() + ")";
    auto aside = damaged_name(store.file);
    std::error_code error;
    // Renaming frees the store's own path, so a later save can create a new file there. For
    // example, prefs.json becomes prefs.json.damaged-1700000000000 with its bytes unchanged.
    std::filesystem::rename(store.file, aside, error);
    if (error) {
        // From here on save() fails for this store with this text, which keeps the unreadable file
        // in place.
        store.unwritable = why + " and cannot be moved aside (" + error.message() + ")";
        return Error { *store.unwritable + "; it will not be written over" };
    }
    return Error { why + "; it was moved to \"" + aside.string() + "\"" };
}

// The shared pointer can be dropped here because m_stores keeps the store open; find() then
// reaches its content.
Result<void> StoreService::open(std::string_view path, StoreOptions options)
{
    auto store = open_store(path, std::move(options));
    if (!store)
        return Error { store.error() };
    return {};
}

// Null when the store is not open; this does not open it. The pointer stays valid as long as the
// service, but the content behind it changes with later commands.
const KeyValueStore* StoreService::find(std::string_view path) const
{
    auto open = m_stores.find(paths::normalize(path));
    return open == m_stores.end() ? nullptr : &open->second->content;
}

// Turns the "rid" of a command into its store. The shared pointer returned keeps the store alive
// for the command, whatever happens to the handle meanwhile.
Result<std::shared_ptr<StoreService::OpenStore>> StoreService::store_of(const Json& args) const
{
    auto id = integer_argument(args, "rid");
    if (!id)
        return Error { id.error() };
    auto handle = m_resources.get<Handle>(*id, "store");
    if (!handle)
        return Error { handle.error() };
    return (*handle)->store;
}

void StoreService::announce(const OpenStore& store, const std::vector<StoreChange>& changes)
{
    for (const auto& change : changes)
        m_events.emit("store:change", Json { { "path", store.path }, { "key", change.key }, { "value", change.value }, { "exists", change.exists } });
}

// The commands that alter content report here. An empty list means nothing changed, so nothing is
// marked, emitted or queued.
void StoreService::changed(const std::shared_ptr<OpenStore>& store, const std::vector<StoreChange>& changes)
{
    if (changes.empty())
        return;
    store->unsaved = true;
    announce(*store, changes);
    if (!store->options.auto_save)
        return;
    // Saved once the changes pause: each change restarts the delay.
    if (store->pending_save)
        m_tasks.cancel(*store->pending_save);
    // Weak, so that a queued save does not keep a store alive by itself.
    std::weak_ptr<OpenStore> weak = store;
    // With the default delay of 100 ms, changes at 0, 60 and 120 ms lead to one save at about 220
    // ms.
    store->pending_save = m_tasks.run_after(*store->options.auto_save, [this, weak] {
        auto saved_store = weak.lock();
        if (!saved_store)
            return;
        // Cleared before save(), which would otherwise cancel the very task that is running.
        saved_store->pending_save.reset();
        if (auto saved = save(*saved_store); !saved)
            std::cerr << "quillorn: the store \"" << saved_store->path << "\" cannot be saved: " << saved.error() << "\n";
    });
}

// Writes the whole content, whether or not unsaved is set. After a failed write unsaved keeps its
// value, so a changed store is tried again by save_all().
Result<void> StoreService::save(OpenStore& store)
{
    // This write covers everything the queued one would have written.
    if (store.pending_save) {
        m_tasks.cancel(*store.pending_save);
        store.pending_save.reset();
    }
    if (store.unwritable)
        return Error { *store.unwritable };
    auto written = replace_file_atomically(store.file, store.content.file_text());
    if (written)
        store.unsaved = false;
    return written;
}

// A failure is reported and the loop goes on, so one bad store does not keep the others from being
// written.
void StoreService::save_all()
{
    for (auto& [path, store] : m_stores) {
        if (!store->unsaved)
            continue;
        if (auto saved = save(*store); !saved)
            std::cerr << "quillorn: the store \"" << path << "\" cannot be saved: " << saved.error() << "\n";
    }
}

// The handlers capture this service, so the registry must not run them after it is destroyed. Only
// store.load and store.get_store hand out handles; the other commands go through on_store and need
// a "rid".
void StoreService::register_commands(CommandRegistry& registry)
{
    registry.add("store.load", [this](const CommandCall& call) -> Result<Json> {
        auto path = string_argument(call.args, "path");
        if (!path)
            return Error { path.error() };
        auto options = options_from(call.args);
        if (!options)
            return Error { options.error() };
        auto store = open_store(*path, std::move(*options));
        if (!store)
            return Error { store.error() };
        // Every load adds a handle, even for a store that is already open: two loads of one path
        // give two entries in the table for one content.
        return Json { { "rid", m_resources.add(std::make_shared<Handle>(*store)) }, { "path", (*store)->path } };
    });
    registry.add("store.get_store", [this](const CommandCall& call) -> Result<Json> {
        auto path = string_argument(call.args, "path");
        if (!path)
            return Error { path.error() };
        // Looks up without opening. A store that is not open and a path that cannot be confined
        // both give null, not an error.
        auto open = m_stores.find(paths::normalize(*path));
        if (open == m_stores.end() || !confine_path(m_folder, *path))
            return Json(nullptr);
        return Json { { "rid", m_resources.add(std::make_shared<Handle>(open->second)) }, { "path", open->second->path } };
    });

    // The commands on one open store, each given the store and its arguments.
    using StoreCommand = std::function<Result<Json>(const std::shared_ptr<OpenStore>&, const Json& args)>;
    // registry is used only during registration, so a reference will do. The inner handler
    // outlives this function and therefore owns its copy of run.
    auto on_store = [this, &registry](std::string command, StoreCommand run) {
        registry.add(std::move(command), [this, run = std::move(run)](const CommandCall& call) -> Result<Json> {
            auto store = store_of(call.args);
            if (!store)
                return Error { store.error() };
            return run(*store, call.args);
        });
    };
    on_store("store.set", [this](const auto& store, const Json& args) -> Result<Json> {
        auto key = string_argument(args, "key");
        if (!key)
            return Error { key.error() };
        // By reference: a copy of a value past the depth limit would overflow the stack.
        static const Json no_value = nullptr;
        auto value = args.find("value");
        // A missing "value" is stored as null. Both arms are const lvalues, so the conditional
        // yields a reference; writing a temporary null here would force a copy of the value.
        auto change = store->content.set(*key, value == args.end() ? no_value : *value);
        if (!change)
            return Error { change.error() };
        changed(store, { *change });
        return Json(nullptr);
    });
    on_store("store.get", [](const auto& store, const Json& args) -> Result<Json> {
        auto key = string_argument(args, "key");
        if (!key)
            return Error { key.error() };
        auto value = store->content.get(*key);
        // "exists" tells a stored null from a missing key: the first gives null and true, the
        // second null and false.
        return Json { { "value", value ? *value : Json(nullptr) }, { "exists", value.has_value() } };
    });
    on_store("store.has", [](const auto& store, const Json& args) -> Result<Json> {
        auto key = string_argument(args, "key");
        if (!key)
            return Error { key.error() };
        return Json(store->content.has(*key));
    });
    on_store("store.delete", [this](const auto& store, const Json& args) -> Result<Json> {
        auto key = string_argument(args, "key");
        if (!key)
            return Error { key.error() };
        // Deleting a missing key answers false, with no event and no save.
        auto removed = store->content.remove(*key);
        if (removed)
            changed(store, { *removed });
        return Json(removed.has_value());
    });
    on_store("store.clear", [this](const auto& store, const Json&) -> Result<Json> {
        changed(store, store->content.clear());
        return Json(nullptr);
    });
    on_store("store.reset", [this](const auto& store, const Json&) -> Result<Json> {
        changed(store, store->content.reset());
        return Json(nullptr);
    });
    on_store("store.keys", [](const auto& store, const Json&) -> Result<Json> { return Json(store->content.keys()); });
    on_store("store.values", [](const auto& store, const Json&) -> Result<Json> { return Json(store->content.values()); });
    on_store("store.entries", [](const auto& store, const Json&) -> Result<Json> { return entries_json(store->content.entries()); });
    on_store("store.length", [](const auto& store, const Json&) -> Result<Json> { return Json(store->content.size()); });
    // On failure the caller gets the reason and nothing is announced.
    on_store("store.reload", [this](const auto& store, const Json&) -> Result<Json> {
        // What the file now holds is saved already; only the announcements are due.
        auto loaded = read_into(*store);
        if (!loaded)
            return Error { loaded.error() };
        announce(*store, *loaded);
        return Json(nullptr);
    });
    // Writes at once without waiting for the delay, and reports a failure to the caller instead of
    // to standard error.
    on_store("store.save", [this](const auto& store, const Json&) -> Result<Json> {
        auto saved = save(*store);
        if (!saved)
            return Error { saved.error() };
        return Json(nullptr);
    });
}

} // namespace quillorn
