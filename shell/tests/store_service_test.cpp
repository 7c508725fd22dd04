/*
 * Sends store commands through a real registry to a store service working on files in a temporary
 * folder, with time moved by hand. Loading a store gives a resource id that later commands pass
 * back, and changes come out as announcements, which the fixture collects as parsed JSON. The
 * tests follow data both ways: what is accepted from a file or a page within the depth and size
 * limits, and what reaches the disk through an explicit save, a delayed one or save_all, which
 * plays the part of the exit. Set-up order matters, since the service needs its folder, tasks,
 * resources and events before its commands are registered.
 */
#include "store_service.h"
#include "temporary_folder.h"

#include <functional>
#include <map>
#include <optional>
#include <pthread.h>

using namespace quillorn;

namespace {

// Delayed tasks on a clock the test moves by hand.
class ManualTasks final : public DelayedTasks {
public:
    // Even a task without delay waits here until advance() is called; nothing runs from inside
    // this method.
    TaskId run_after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        TaskId id = m_next++;
        m_tasks.emplace(id, Task { m_now + delay, std::move(task) });
        return id;
    }
    // Cancelling a task that has already run, or an unknown id, does nothing.
    void cancel(TaskId id) override { m_tasks.erase(id); }

    // The clock jumps the whole distance first, then due tasks run in the order in which they were
    // scheduled, not by due time. A task scheduled from within a running one counts its delay from
    // the new time.
    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        for (auto task = m_tasks.begin(); task != m_tasks.end();) {
            // A task is due at its exact time, so a delay of 500 runs after steps of 499 and 1.
            if (task->second.due <= m_now) {
                // The task is moved out and erased before it runs, so it no longer counts as
                // pending and may schedule another; inserting into a map leaves the loop's
                // iterator valid.
                auto run = std::move(task->second.run);
                task = m_tasks.erase(task);
                run();
            } else {
                ++task;
            }
        }
    }
    [[nodiscard]] std::size_t pending() const { return m_tasks.size(); }

private:
    struct Task {
        std::chrono::milliseconds due;
        std::function<void()> run;
    };
    std::map<TaskId, Task> m_tasks;
    std::chrono::milliseconds m_now { 0 };
    TaskId m_next { 1 };
};

class StoreServiceTest : public TemporaryFolder {
protected:
    void SetUp() override
    {
        TemporaryFolder::SetUp();
        m_root = m_path / "com.quillorn.app";
        std::filesystem::create_directories(m_root / "web-data");
        m_events.set_delivery([this](std::string_view, const std::string& message) { m_announced.push_back(Json::parse(message)); });
        m_events.listen("store:change", "main");
        // The two listed folders lie inside the root but are closed to stores; a path leading into
        // either is refused. Only web-data exists on disk.
        m_service = std::make_unique<StoreService>(ConfinedFolder { m_root, { m_root / "web-data", m_root / "web-cache" } }, m_tasks, m_resources, m_events);
        m_service->register_commands(m_registry);
    }

    Result<Json> call(std::string_view command, Json args)
    {
        return m_registry.dispatch({ command, "main", args });
    }
    // A refused command is recorded as a failure and gives a null Json, so the test carries on;
    // use call() where a refusal is expected.
    Json ok(std::string_view command, Json args)
    {
        auto answer = call(command, args);
        EXPECT_TRUE(answer) << command << ": " << answer.error();
        return answer ? *answer : Json();
    }
    std::int64_t load(std::string_view path, Json options = Json::object())
    {
        options["path"] = path;
        return ok("store.load", options)["rid"].get<std::int64_t>();
    }
    // The announcements so far as (key, value, exists) and forgets them.
    std::vector<std::tuple<std::string, Json, bool>> announcements()
    {
        std::vector<std::tuple<std::string, Json, bool>> seen;
        for (const auto& message : m_announced)
            seen.emplace_back(message["payload"]["key"], message["payload"]["value"], message["payload"]["exists"]);
        m_announced.clear();
        return seen;
    }

    std::filesystem::path m_root;
    ManualTasks m_tasks;
    ResourceTable m_resources;
    EventHub m_events;
    CommandRegistry m_registry;
    std::vector<Json> m_announced;
    // Being the last member, it is destroyed first, while the tasks, resources and events it was
    // built with still exist.
    std::unique_ptr<StoreService> m_service;
};

// A file nesting arrays depth levels deep in all, its top object included.
std::string file_nesting(std::size_t depth)
{
    // The object counts as one level: a depth of 3 gives {"deep":[[]]}. The depth must be at least
    // 1, or the subtraction wraps around.
    return "{\"deep\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

// A file of exactly size bytes: one string member padded to fit.
std::string file_of_size(std::size_t size)
{
    // The text around the padding takes 14 bytes, 12 before it and 2 after, so a size of 20 holds
    // six x's. A size below 14 would wrap around.
    return "{\"padding\":\"" + std::string(size - 14, 'x') + "\"}";
}

// Every file found beside store.json that a damaged store was moved to.
std::vector<std::filesystem::path> moved_aside(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("store.json.damaged-"))
            found.push_back(entry.path());
    }
    return found;
}

// Runs work on a thread with a stack as small as a Windows program's main thread has.
void run_on_one_mebibyte_stack(std::function<void()> work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // A failed ASSERT leaves this function but not the test that called it, so the caller must
    // notice from its own variables that the work never ran.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 1024 * 1024), 0);
    pthread_t thread {};
    // The thread receives a pointer to the parameter of this function, which stays valid because
    // the join below waits for the thread to end.
    ASSERT_EQ(pthread_create(&thread, &attributes, [](void* data) -> void* {
        (*static_cast<std::function<void()>*>(data))();
        return nullptr;
    }, &work), 0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
}

constexpr std::size_t mebibyte = 1024 * 1024;

} // namespace

// What a start makes of the store file it finds: a file it can read is taken and, while
// nothing changes, left exactly as it was; one it cannot read is moved aside whole, never
// overwritten, and the store starts empty.
TEST_F(StoreServiceTest, HostileAndDamagedFilesAreReadWithinTheLimitsOrMovedAsideWhole)
{
    enum class Outcome { Read, MovedAside };
    struct Case {
        const char* name;
        std::optional<std::string> content; // none: a folder named store.json
        Outcome outcome;
        // Zero also suits the rows that are moved aside, since their store starts empty.
        std::size_t keys_read { 0 };
    };
    // A hundred thousand elements at a shallow depth: width alone is no reason to refuse a file,
    // only depth and total size are limited.
    std::string wide = "{\"wide\":[";
    for (int i = 0; i < 100000; ++i)
        wide += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    wide += "]}";
    // A file may nest 129 levels, one more than the 128 allowed for a single value, because the
    // store's own object adds a level. An empty file counts as damaged, unlike a missing one, and
    // a single number out of range condemns the whole file even though the rest could be read.
    const Case cases[] = {
        { "ordinary", R"({"kept":"yes","progress":{"course7":3}})", Outcome::Read, 2 },
        { "nested at the limit", file_nesting(129), Outcome::Read, 1 },
        { "nested one past the limit", file_nesting(130), Outcome::MovedAside },
        { "nested 50,000 deep", file_nesting(50000), Outcome::MovedAside },
        { "wide", wide, Outcome::Read, 1 },
        { "64 MiB", file_of_size(64 * mebibyte), Outcome::Read, 1 },
        { "one byte past 64 MiB", file_of_size(64 * mebibyte + 1), Outcome::MovedAside },
        { "a number past the range of a double", R"({"kept":"yes","progress":{"course7":3},"tiny":1e400})", Outcome::MovedAside },
        { "truncated", R"({"kept":"yes","progress":{"cour)", Outcome::MovedAside },
        { "empty", "", Outcome::MovedAside },
        { "not UTF-8", "{\"name\":\"caf\xe9\"}", Outcome::MovedAside },
        { "not an object", "[1, 2]", Outcome::MovedAside },
        { "a folder", std::nullopt, Outcome::MovedAside },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Starting from an empty folder removes what the row before had moved aside, so the count
        // below belongs to this row.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        if (row.content)
            write(m_root / "store.json", *row.content);
        else
            write(m_root / "store.json/inside", "a file inside the folder");

        testing::internal::CaptureStderr();
        {
            // Each row needs its own service, because one that already has store.json open would
            // go on giving that store instead of reading the new file. The inner scope ends it
            // before the captured output is collected.
            StoreService service { ConfinedFolder { m_root, {} }, m_tasks, m_resources, m_events };
            ASSERT_TRUE(service.open("store.json"));
            ASSERT_NE(service.find("store.json"), nullptr);
            EXPECT_EQ(service.find("store.json")->size(), row.keys_read);
            service.save_all();
        }
        std::string said = testing::internal::GetCapturedStderr();

        auto aside = moved_aside(m_root);
        if (row.outcome == Outcome::Read) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(said, "");
            // Compared inside EXPECT_TRUE so that a mismatch doesn't print up to 64 MiB of
            // content.
            EXPECT_TRUE(read(m_root / "store.json") == *row.content) << "a store read and never changed is not written again";
            continue;
        }
        // Checked by hand rather than with ASSERT, so one bad row doesn't end the test; the lines
        // below need exactly one entry.
        if (aside.size() != 1) {
            ADD_FAILURE() << "moved aside: " << aside.size() << " files";
            continue;
        }
        if (row.content)
            EXPECT_TRUE(read(aside[0]) == *row.content) << "the damaged file is kept whole";
        else
            EXPECT_EQ(read(aside[0] / "inside"), "a file inside the folder");
        EXPECT_EQ(read(m_root / "store.json"), "{}") << "the store starts empty and is written at exit";
        EXPECT_NE(said.find("cannot be read"), std::string::npos) << said;
        EXPECT_NE(said.find(aside[0].string()), std::string::npos) << said;
    }
}

TEST_F(StoreServiceTest, AMissingFileIsCreatedAtExitAndAnUnchangedOneIsNotWritten)
{
    // Opened while no file exists, so this store has something to write at exit although nobody
    // changed it.
    ASSERT_TRUE(m_service->open("store.json"));
    write(m_root / "kept.json", R"({"a":1})");
    ASSERT_TRUE(m_service->open("kept.json"));
    m_service->save_all();
    EXPECT_EQ(read(m_root / "store.json"), "{}");
    // The compact text doubles as a detector: writing this store again would have indented it, as
    // the next check shows.
    EXPECT_EQ(read(m_root / "kept.json"), R"({"a":1})");

    // Written once changed, and only until it is saved.
    auto rid = load("kept.json");
    ok("store.set", { { "rid", rid }, { "key", "b" }, { "value", 2 } });
    m_service->save_all();
    EXPECT_EQ(read(m_root / "kept.json"), "{\n  \"a\": 1,\n  \"b\": 2\n}");
    // Replacing the content from outside makes an unneeded second write visible, because it would
    // bring the saved text back.
    write(m_root / "kept.json", "changed by someone else");
    m_service->save_all();
    EXPECT_EQ(read(m_root / "kept.json"), "changed by someone else");
}

// What a page may put into a store: nothing it sends may make the app recurse deeper
// than the limit, nor make the file it writes grow without bound.
TEST_F(StoreServiceTest, ValuesPastTheLimitsAreRefusedLikeAnyInvalidValue)
{
    // The announcements of 64 MiB values are not what this test reads.
    m_events.set_delivery([](std::string_view, const std::string&) {});
    auto rid = load("store.json");
    auto set_text = [&](const std::string& value_text) {
        // The value is inserted as raw text and parsed with the rest, so the same helper can carry
        // deep nesting as well as long strings.
        Json args = Json::parse(R"({"rid":)" + std::to_string(rid) + R"(,"key":"v","value":)" + value_text + "}");
        return m_registry.dispatch({ "store.set", "main", args });
    };
    struct Case {
        const char* name;
        std::string value;
        bool accepted;
    };
    // The file around a value of n bytes (key "v", pretty): "{\n  \"v\": " + value + "\n}".
    const std::size_t around = 11;
    const Case cases[] = {
        { "ordinary", R"({"course7":3})", true },
        { "nested at the limit", std::string(128, '[') + std::string(128, ']'), true },
        { "nested one past the limit", std::string(129, '[') + std::string(129, ']'), false },
        { "nested 20,000 deep", std::string(20000, '[') + std::string(20000, ']'), false },
        { "a file of 64 MiB", "\"" + std::string(64 * mebibyte - around - 2, 'x') + "\"", true },
        { "a file one byte past 64 MiB", "\"" + std::string(64 * mebibyte - around - 1, 'x') + "\"", false },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Emptying the store first means that the key found below can only come from this row, and
        // that a refused value leaves the key absent.
        ok("store.clear", { { "rid", rid } });
        auto answer = set_text(row.value);
        EXPECT_EQ(answer.has_value(), row.accepted) << (answer ? "" : answer.error());
        // The message has to name the argument at fault.
        if (!answer)
            EXPECT_NE(answer.error().find("value"), std::string::npos) << answer.error();
        EXPECT_EQ(ok("store.has", { { "rid", rid }, { "key", "v" } }), row.accepted);
        // A refused row still saves, which writes the emptied store.
        ok("store.save", { { "rid", rid } });
        std::size_t written = read(m_root / "store.json").size();
        EXPECT_LE(written, 64 * mebibyte);
    }
}

// Two-space indentation grows with depth; at the depth limit the written file stays a
// bounded multiple of the data: each element gains at most a line break and an indent.
TEST_F(StoreServiceTest, TheWrittenFileIsABoundedMultipleOfItsData)
{
    auto rid = load("store.json");
    // One array wrapped 127 times is 128 levels, the deepest value that is accepted.
    Json deepest = Json::array();
    for (int level = 1; level < 128; ++level)
        deepest = Json::array({ std::move(deepest) });
    ok("store.set", { { "rid", rid }, { "key", "v" }, { "value", deepest } });
    ok("store.save", { { "rid", rid } });
    std::size_t compact = Json { { "v", deepest } }.dump().size();
    std::size_t written = read(m_root / "store.json").size();
    // The compact form is 262 bytes: 256 brackets and 6 for the object and its key. The written
    // file must therefore be larger than 13,100 bytes and at most 261 times 262, or 68,382.
    EXPECT_GT(written, 50 * compact) << "the case is the deep one it means to be";
    EXPECT_LE(written, (2 * 129 + 3) * compact);
}

// The issue's reproductions, on the stack a Windows program's main thread has: a file
// 50,000 levels deep and a value 45,000 deep must be refused, not overflow the stack.
TEST_F(StoreServiceTest, DeepFilesAndValuesAreRefusedOnAOneMebibyteStack)
{
    write(m_root / "store.json", file_nesting(50000));
    // The starting values are the failing ones, so a thread that never ran can't pass for success.
    bool opened = false;
    std::size_t keys = 1;
    std::string refusal;
    testing::internal::CaptureStderr();
    // Building and destroying the deep argument happens on the small stack as well, not just the
    // store's handling of it.
    run_on_one_mebibyte_stack([&] {
        opened = m_service->open("store.json").has_value();
        // A store that can't be found counts as one key, which fails the check for an empty store.
        keys = m_service->find("store.json") ? m_service->find("store.json")->size() : 1;
        auto rid = ok("store.load", { { "path", "store.json" } })["rid"].get<std::int64_t>();
        Json args = Json::parse(R"({"rid":)" + std::to_string(rid) + R"(,"key":"deep","value":)" + std::string(45000, '[') + std::string(45000, ']') + "}");
        auto answer = m_registry.dispatch({ "store.set", "main", args });
        refusal = answer ? "accepted" : answer.error();
        m_service->save_all();
    });
    // Fetched to end the capture; the notice about the file moved aside is checked elsewhere.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(opened);
    EXPECT_EQ(keys, 0u);
    // Looks for the reason, so that a refusal on other grounds doesn't count.
    EXPECT_NE(refusal.find("deeper"), std::string::npos) << refusal;
    EXPECT_EQ(read(m_root / "store.json"), "{}");
}

TEST_F(StoreServiceTest, AStoreIsWrittenPrettyWithTwoSpacesAndReadBackWhole)
{
    write(m_root / "store.json", R"({"kept":{"nested":[1,"two",null]}})");
    auto rid = load("store.json");
    // Without a change the file would be left as it is, on one line. The new key goes after the
    // existing one, since the order of keys is kept.
    ok("store.set", { { "rid", rid }, { "key", "added" }, { "value", true } });
    ok("store.save", { { "rid", rid } });
    EXPECT_EQ(read(m_root / "store.json"), "{\n  \"kept\": {\n    \"nested\": [\n      1,\n      \"two\",\n      null\n    ]\n  },\n  \"added\": true\n}");

    auto compact = load("compact.json", { { "serializer", "json-compact" } });
    ok("store.set", { { "rid", compact }, { "key", "a" }, { "value", 1 } });
    ok("store.save", { { "rid", compact } });
    EXPECT_EQ(read(m_root / "compact.json"), R"({"a":1})");
    // An unknown serializer is refused at load, before there is a store to save.
    EXPECT_FALSE(call("store.load", { { "path", "x.json" }, { "serializer", "yaml" } }));
}

TEST_F(StoreServiceTest, EveryOperationAnswersAndAnnouncesWhatChanged)
{
    // No file exists yet, so the theme comes from the defaults.
    auto rid = load("settings.json", { { "defaults", { { "theme", "light" } } } });
    EXPECT_EQ(ok("store.get", { { "rid", rid }, { "key", "theme" } }), (Json { { "value", "light" }, { "exists", true } }));
    // The "exists" member is what tells an absent key from one that holds null.
    EXPECT_EQ(ok("store.get", { { "rid", rid }, { "key", "missing" } }), (Json { { "value", nullptr }, { "exists", false } }));

    ok("store.set", { { "rid", rid }, { "key", "volume" }, { "value", 7 } });
    ok("store.set", { { "rid", rid }, { "key", "theme" }, { "value", "dark" } });
    EXPECT_EQ(ok("store.has", { { "rid", rid }, { "key", "volume" } }), true);
    // Setting the theme again didn't move it: a replaced key keeps its place, and a new one goes
    // to the end.
    EXPECT_EQ(ok("store.keys", { { "rid", rid } }), Json::parse(R"(["theme","volume"])"));
    EXPECT_EQ(ok("store.values", { { "rid", rid } }), Json::parse(R"(["dark",7])"));
    EXPECT_EQ(ok("store.entries", { { "rid", rid } }), Json::parse(R"([["theme","dark"],["volume",7]])"));
    EXPECT_EQ(ok("store.length", { { "rid", rid } }), 2);
    using Seen = std::vector<std::tuple<std::string, Json, bool>>;
    EXPECT_EQ(announcements(), (Seen { { "volume", 7, true }, { "theme", "dark", true } }));

    EXPECT_EQ(ok("store.delete", { { "rid", rid }, { "key", "volume" } }), true);
    EXPECT_EQ(ok("store.delete", { { "rid", rid }, { "key", "volume" } }), false);
    // The second delete answered false and announced nothing, as there was nothing left to remove.
    EXPECT_EQ(announcements(), (Seen { { "volume", nullptr, false } }));

    // Back to the defaults: only what differs from before is announced.
    ok("store.set", { { "rid", rid }, { "key", "extra" }, { "value", 1 } });
    // Discards the announcement of "extra" being set, so that the reset is judged by itself.
    announcements();
    ok("store.reset", { { "rid", rid } });
    EXPECT_EQ(ok("store.entries", { { "rid", rid } }), Json::parse(R"([["theme","light"]])"));
    // The removed key is announced first, then the theme, which goes from dark back to light.
    EXPECT_EQ(announcements(), (Seen { { "extra", nullptr, false }, { "theme", "light", true } }));

    ok("store.clear", { { "rid", rid } });
    EXPECT_EQ(ok("store.length", { { "rid", rid } }), 0);
    // Clearing removes the defaults too, unlike a reset, which restores them.
    EXPECT_EQ(announcements(), (Seen { { "theme", nullptr, false } }));

    // Reload takes what the file now holds.
    write(m_root / "settings.json", R"({"fromDisk": "yes"})");
    ok("store.reload", { { "rid", rid } });
    // The theme returns although the file lacks it, because a reload lays the file's keys over the
    // defaults. Both keys are announced, as the store was empty before.
    EXPECT_EQ(ok("store.entries", { { "rid", rid } }), Json::parse(R"([["theme","light"],["fromDisk","yes"]])"));
    EXPECT_EQ(announcements(), (Seen { { "theme", "light", true }, { "fromDisk", "yes", true } }));

    // The same path gives the same store; a closed handle no longer works.
    auto again = ok("store.get_store", { { "path", "./settings.json" } });
    // A store that was never opened gives null instead, so this must be an object before its id is
    // used.
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(ok("store.get", { { "rid", again["rid"] }, { "key", "fromDisk" } })["value"], "yes");
    EXPECT_EQ(ok("store.get_store", { { "path", "never-opened.json" } }), nullptr);
    m_resources.close(rid);
    EXPECT_FALSE(call("store.length", { { "rid", rid } }));
}

TEST_F(StoreServiceTest, DefaultsOverrideOnlyWhenAskedAndCreateNewIgnoresTheFile)
{
    write(m_root / "a.json", R"({"theme":"dark","other":1})");
    write(m_root / "b.json", R"({"theme":"dark","other":1})");
    write(m_root / "c.json", R"({"theme":"dark","other":1})");
    Json defaults { { "theme", "light" } };
    // Three equal files differ only in the options. By default the file's theme wins and the
    // default fills gaps; with overrideDefaults the default replaces the theme while "other"
    // stays; with createNew the file's content is ignored and just the defaults remain.
    auto file_wins = load("a.json", { { "defaults", defaults } });
    auto defaults_win = load("b.json", { { "defaults", defaults }, { "overrideDefaults", true } });
    auto fresh = load("c.json", { { "defaults", defaults }, { "createNew", true } });
    EXPECT_EQ(ok("store.entries", { { "rid", file_wins } }), Json::parse(R"([["theme","dark"],["other",1]])"));
    EXPECT_EQ(ok("store.entries", { { "rid", defaults_win } }), Json::parse(R"([["theme","light"],["other",1]])"));
    EXPECT_EQ(ok("store.entries", { { "rid", fresh } }), Json::parse(R"([["theme","light"]])"));
}

TEST_F(StoreServiceTest, SavesAutomaticallyAHundredMillisecondsAfterTheLastChange)
{
    auto rid = load("store.json");
    ok("store.set", { { "rid", rid }, { "key", "a" }, { "value", 1 } });
    m_tasks.advance(std::chrono::milliseconds(60));
    ok("store.set", { { "rid", rid }, { "key", "b" }, { "value", 2 } });
    // The clock now stands at 120, past the 100 set by the first change, but the second change at
    // 60 moved the save to 160. The next step of 40 reaches it.
    m_tasks.advance(std::chrono::milliseconds(60));
    EXPECT_FALSE(std::filesystem::exists(m_root / "store.json")) << "each change restarts the delay";
    m_tasks.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(read(m_root / "store.json"), "{\n  \"a\": 1,\n  \"b\": 2\n}");
    // The save ran once and left no task behind for a store without further changes.
    EXPECT_EQ(m_tasks.pending(), 0u);

    // Without automatic saving only save and exit write.
    auto manual = load("manual.json", { { "autoSave", false } });
    ok("store.set", { { "rid", manual }, { "key", "a" }, { "value", 1 } });
    EXPECT_EQ(m_tasks.pending(), 0u);
    // A number given for autoSave is the delay in milliseconds, in place of the usual 100.
    auto slow = load("slow.json", { { "autoSave", 500 } });
    ok("store.set", { { "rid", slow }, { "key", "a" }, { "value", 1 } });
    m_tasks.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(std::filesystem::exists(m_root / "slow.json"));
    m_tasks.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(std::filesystem::exists(m_root / "slow.json"));
    // The exit writes a store whose automatic saving is off, so its change isn't lost.
    m_service->save_all();
    EXPECT_EQ(read(m_root / "manual.json"), "{\n  \"a\": 1\n}");
}

TEST_F(StoreServiceTest, RefusesPathsOutsideTheDataFolderOrIntoTheProfile)
{
    write(m_root / "web-data/localstorage/quillorn_app.localhost.sqlite3", "the student's data");
    // An absolute path, one that climbs out of the root, one into each closed folder, and an empty
    // one. The web-cache folder doesn't exist, so refusing it can't depend on finding it on disk.
    const char* refused[] = { "/etc/passwd", "../store.json", "web-data/localstorage/quillorn_app.localhost.sqlite3", "web-cache/x.json", "" };
    for (const char* path : refused) {
        EXPECT_FALSE(call("store.load", { { "path", path } })) << path;
        // The service's own open() must refuse the same paths as the page's command, since both
        // lead to a store.
        EXPECT_FALSE(m_service->open(path)) << path;
    }
    // A refused path must leave no store behind that would be written here over the student's
    // data.
    m_service->save_all();
    EXPECT_EQ(read(m_root / "web-data/localstorage/quillorn_app.localhost.sqlite3"), "the student's data");
}
