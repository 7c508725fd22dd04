#include "store_service.h"
#include "temporary_folder.h"

#include <map>

using namespace quillorn;

namespace {

// Delayed tasks on a clock the test moves by hand.
class ManualTasks final : public DelayedTasks {
public:
    TaskId run_after(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        TaskId id = m_next++;
        m_tasks.emplace(id, Task { m_now + delay, std::move(task) });
        return id;
    }
    void cancel(TaskId id) override { m_tasks.erase(id); }

    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        for (auto task = m_tasks.begin(); task != m_tasks.end();) {
            if (task->second.due <= m_now) {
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
        m_service = std::make_unique<StoreService>(ConfinedFolder { m_root, { m_root / "web-data", m_root / "web-cache" } }, m_tasks, m_resources, m_events);
        m_service->register_commands(m_registry);
    }

    Result<Json> call(std::string_view command, Json args)
    {
        return m_registry.dispatch({ command, "main", args });
    }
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
    std::unique_ptr<StoreService> m_service;
};

} // namespace

TEST_F(StoreServiceTest, AMissingOrDamagedFileOpensEmptyAndIsWrittenAsAnEmptyObjectAtExit)
{
    const char* damaged[] = { nullptr, "", "{\"a\": 1", "not json", "[1, 2]", "\"text\"", "\xff\xfe{}" };
    for (const char* content : damaged) {
        std::filesystem::remove_all(m_root / "store.json");
        if (content)
            write(m_root / "store.json", content);
        StoreService service { ConfinedFolder { m_root, {} }, m_tasks, m_resources, m_events };
        ASSERT_TRUE(service.open("store.json"));
        ASSERT_NE(service.find("store.json"), nullptr);
        EXPECT_EQ(service.find("store.json")->size(), 0u) << (content ? content : "(no file)");
        service.save_all();
        EXPECT_EQ(read(m_root / "store.json"), "{}") << (content ? content : "(no file)");
    }
}

TEST_F(StoreServiceTest, AStoreIsWrittenPrettyWithTwoSpacesAndReadBackWhole)
{
    write(m_root / "store.json", R"({"kept":{"nested":[1,"two",null]}})");
    auto rid = load("store.json");
    ok("store.set", { { "rid", rid }, { "key", "added" }, { "value", true } });
    ok("store.save", { { "rid", rid } });
    EXPECT_EQ(read(m_root / "store.json"), "{\n  \"kept\": {\n    \"nested\": [\n      1,\n      \"two\",\n      null\n    ]\n  },\n  \"added\": true\n}");

    auto compact = load("compact.json", { { "serializer", "json-compact" } });
    ok("store.set", { { "rid", compact }, { "key", "a" }, { "value", 1 } });
    ok("store.save", { { "rid", compact } });
    EXPECT_EQ(read(m_root / "compact.json"), R"({"a":1})");
    EXPECT_FALSE(call("store.load", { { "path", "x.json" }, { "serializer", "yaml" } }));
}

TEST_F(StoreServiceTest, EveryOperationAnswersAndAnnouncesWhatChanged)
{
    auto rid = load("settings.json", { { "defaults", { { "theme", "light" } } } });
    EXPECT_EQ(ok("store.get", { { "rid", rid }, { "key", "theme" } }), (Json { { "value", "light" }, { "exists", true } }));
    EXPECT_EQ(ok("store.get", { { "rid", rid }, { "key", "missing" } }), (Json { { "value", nullptr }, { "exists", false } }));

    ok("store.set", { { "rid", rid }, { "key", "volume" }, { "value", 7 } });
    ok("store.set", { { "rid", rid }, { "key", "theme" }, { "value", "dark" } });
    EXPECT_EQ(ok("store.has", { { "rid", rid }, { "key", "volume" } }), true);
    EXPECT_EQ(ok("store.keys", { { "rid", rid } }), Json::parse(R"(["theme","volume"])"));
    EXPECT_EQ(ok("store.values", { { "rid", rid } }), Json::parse(R"(["dark",7])"));
    EXPECT_EQ(ok("store.entries", { { "rid", rid } }), Json::parse(R"([["theme","dark"],["volume",7]])"));
    EXPECT_EQ(ok("store.length", { { "rid", rid } }), 2);
    using Seen = std::vector<std::tuple<std::string, Json, bool>>;
    EXPECT_EQ(announcements(), (Seen { { "volume", 7, true }, { "theme", "dark", true } }));

    EXPECT_EQ(ok("store.delete", { { "rid", rid }, { "key", "volume" } }), true);
    EXPECT_EQ(ok("store.delete", { { "rid", rid }, { "key", "volume" } }), false);
    EXPECT_EQ(announcements(), (Seen { { "volume", nullptr, false } }));

    // Back to the defaults: only what differs from before is announced.
    ok("store.set", { { "rid", rid }, { "key", "extra" }, { "value", 1 } });
    announcements();
    ok("store.reset", { { "rid", rid } });
    EXPECT_EQ(ok("store.entries", { { "rid", rid } }), Json::parse(R"([["theme","light"]])"));
    EXPECT_EQ(announcements(), (Seen { { "extra", nullptr, false }, { "theme", "light", true } }));

    ok("store.clear", { { "rid", rid } });
    EXPECT_EQ(ok("store.length", { { "rid", rid } }), 0);
    EXPECT_EQ(announcements(), (Seen { { "theme", nullptr, false } }));

    // Reload takes what the file now holds.
    write(m_root / "settings.json", R"({"fromDisk": "yes"})");
    ok("store.reload", { { "rid", rid } });
    EXPECT_EQ(ok("store.entries", { { "rid", rid } }), Json::parse(R"([["theme","light"],["fromDisk","yes"]])"));
    EXPECT_EQ(announcements(), (Seen { { "theme", "light", true }, { "fromDisk", "yes", true } }));

    // The same path gives the same store; a closed handle no longer works.
    auto again = ok("store.get_store", { { "path", "./settings.json" } });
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
    m_tasks.advance(std::chrono::milliseconds(60));
    EXPECT_FALSE(std::filesystem::exists(m_root / "store.json")) << "each change restarts the delay";
    m_tasks.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(read(m_root / "store.json"), "{\n  \"a\": 1,\n  \"b\": 2\n}");
    EXPECT_EQ(m_tasks.pending(), 0u);

    // Without automatic saving only save and exit write.
    auto manual = load("manual.json", { { "autoSave", false } });
    ok("store.set", { { "rid", manual }, { "key", "a" }, { "value", 1 } });
    EXPECT_EQ(m_tasks.pending(), 0u);
    auto slow = load("slow.json", { { "autoSave", 500 } });
    ok("store.set", { { "rid", slow }, { "key", "a" }, { "value", 1 } });
    m_tasks.advance(std::chrono::milliseconds(499));
    EXPECT_FALSE(std::filesystem::exists(m_root / "slow.json"));
    m_tasks.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(std::filesystem::exists(m_root / "slow.json"));
    m_service->save_all();
    EXPECT_EQ(read(m_root / "manual.json"), "{\n  \"a\": 1\n}");
}

TEST_F(StoreServiceTest, RefusesPathsOutsideTheDataFolderOrIntoTheProfile)
{
    write(m_root / "web-data/localstorage/quillorn_app.localhost.sqlite3", "the student's data");
    const char* refused[] = { "/etc/passwd", "../store.json", "web-data/localstorage/quillorn_app.localhost.sqlite3", "web-cache/x.json", "" };
    for (const char* path : refused) {
        EXPECT_FALSE(call("store.load", { { "path", path } })) << path;
        EXPECT_FALSE(m_service->open(path)) << path;
    }
    m_service->save_all();
    EXPECT_EQ(read(m_root / "web-data/localstorage/quillorn_app.localhost.sqlite3"), "the student's data");
}
