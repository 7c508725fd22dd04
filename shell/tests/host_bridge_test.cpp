#include "host_bridge.h"
#include "host_grant.h"
#include "host_services.h"
#include "session_token_service.h"
#include "store_service.h"

#include "app_identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace quillorn;

namespace {

constexpr char key[] = "rD=a:<rO9!xQ7lK0z/c?";
// The platform's private origin: its scheme differs between the web views.
const char* const own = app_origin.data();

std::string message(std::string_view command, std::string_view args = "{}")
{
    return std::string(R"({"key":"rD=a:<rO9!xQ7lK0z/c?","command":")") + std::string(command) + R"(","args":)" + std::string(args) + "}";
}

std::string nested(std::size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// The registry with every service that needs no window.
struct Registered {
    Registered()
    {
        register_app_service(registry, events, { "Quillorn", "0.1.0", "com.quillorn.app", "2.50.6", "none" });
        register_event_service(registry, events);
        register_path_service(registry, { { "app_data", "/data/com.quillorn.app" } });
        register_image_service(registry, resources, [](std::string_view) -> Result<platform::RgbaImage> { return platform::RgbaImage { 1, 1, { 1, 2, 3, 4 } }; },
            ConfinedFolder { "/data/com.quillorn.app", {} });
        register_resource_service(registry, resources);
        register_unsupported_services(registry);
    }
    CommandRegistry registry;
    EventHub events;
    ResourceTable resources;
};

} // namespace

TEST(HostBridge, HearsOnlyTheMainFrameOfItsOwnOriginWithThisRunsKey)
{
    Registered host;
    const HostBridge bridge { key, host.registry };
    struct Case {
        const char* origin;
        bool main_frame;
        const char* window;
        std::string message;
        std::string answer; // starts with "error: " when refused
    };
    const std::string not_own = "error: host calls are accepted only from " + std::string(app_origin);
    // The wrong key, another origin, a nested frame and the grant's refusals both web views
    // share are in the shared table's test below.
    const Case cases[] = {
        { "", true, "main", message("app.name"), not_own },
        { "null", true, "main", message("app.name"), not_own },
        { own, true, "main", R"({"key":7,"command":"app.name"})", "error: invalid invoke key" },
        { own, true, "main", "not json", "error: a host call must be a JSON object nesting at most 131 levels" },
        { own, true, "main", R"(["rD=a:<rO9!xQ7lK0z/c?"])", "error: a host call must be a JSON object nesting at most 131 levels" },
        { own, true, "main", R"({"key":"rD=a:<rO9!xQ7lK0z/c?"})", "error: a host call must name its command" },
        { own, true, "main", message("app.name", "[1]"), "error: the arguments of a host call must be an object" },
        // Nothing behind the bridge may copy or write a value deep enough to exhaust the stack.
        { own, true, "main", message("app.name", R"({"a":)" + nested(129) + "}"), R"("Quillorn")" },
        { own, true, "main", message("app.name", R"({"a":)" + nested(130) + "}"), "error: a host call must be a JSON object nesting at most 131 levels" },
        { own, true, "main", message("event.emit", R"({"event":"x","payload":)" + nested(45000) + "}"), "error: a host call must be a JSON object nesting at most 131 levels" },
        // Outside the grant (more in the shared table below).
        { own, true, "main", message("menu"), "error: command menu is not allowed" },
        { own, true, "second", message("app.name"), "error: command app.name is not allowed" },
        // Inside it.
        { own, true, "main", message("app.web_view_version"), R"("2.50.6")" },
        { own, true, "main", message("path.join", R"({"paths":["a","../b","c.json"]})"), R"("b/c.json")" },
        { own, true, "main", message("menu.new"), "error: command menu.new is not supported on this platform" },
        { own, true, "main", message("tray.set_icon"), "error: command tray.set_icon is not supported on this platform" },
        { own, true, "main", message("image.size", R"({"rid":99})"), "error: no image has the resource id 99" },
    };
    for (const auto& test : cases) {
        auto answer = bridge.handle_call({ test.origin, test.main_frame, test.window, test.message });
        std::string seen = answer ? *answer : "error: " + answer.error();
        EXPECT_EQ(seen, test.answer) << test.origin << " " << test.message;
    }
}

// The calls of the table both web views share. On Linux a page cannot make most of them:
// the channel in its own script world stamps the origin, the frame and the key. Here they
// meet the bridge as a channel would hand them over.
TEST(HostBridge, AnswersTheCallsBothWebViewsShare)
{
    std::ifstream file(std::string(QUILLORN_SOURCE_DIR) + "/tests/shared/web-view-cases.json");
    const Json cases = Json::parse(file);
    const auto with_origin = [](std::string text) {
        for (auto at = text.find("{origin}"); at != std::string::npos; at = text.find("{origin}"))
            text.replace(at, 8, app_origin);
        return text;
    };
    Registered host;
    const HostBridge bridge { key, host.registry };
    ASSERT_FALSE(cases["bridge"].empty());
    for (const auto& row : cases["bridge"]) {
        Json call { { "command", row["command"] }, { "args", nullptr } };
        if (row["key"] == "right")
            call["key"] = key;
        else if (row["key"] == "wrong")
            call["key"] = std::string(key, sizeof key - 2) + "!";
        auto answer = bridge.handle_call({ with_origin(row["origin"]), row["mainFrame"], "main", call.dump() });
        std::string seen = answer ? *answer : "error: " + answer.error();
        std::string expected = row.contains("answer") ? row["answer"].get<std::string>() : "error: " + with_origin(row["refusal"]);
        EXPECT_EQ(seen, expected) << row["name"].get<std::string>();
    }
}

TEST(HostBridge, TheKeyReachesOnlyTheRelayNeverThePage)
{
    CommandRegistry registry;
    const HostBridge bridge { key, registry };
    EXPECT_NE(bridge.relay_script().find(R"("rD=a:<rO9!xQ7lK0z/c?")"), std::string::npos);
    EXPECT_EQ(HostBridge::page_script().find(key), std::string::npos);
    EXPECT_EQ(HostBridge::page_script().find("invokeKey"), std::string::npos);
}

TEST(HostGrant, AppliesToTheMainWindowAndTheOwnOriginOnly)
{
    EXPECT_TRUE(grant_allows("main", own, "store.get"));
    EXPECT_FALSE(grant_allows("main", "https://localhost:8443", "store.get"));
    EXPECT_FALSE(grant_allows("other", own, "store.get"));
    EXPECT_FALSE(grant_allows("main", own, "store.get.extra"));
    EXPECT_FALSE(grant_allows("main", own, "storeget"));
    EXPECT_TRUE(grant_allows("main", own, "menu.popup"));
    EXPECT_FALSE(grant_allows("main", own, "menu."));
}

// The grant admits no window command that changes the window, except the maximise
// toggle of a drag region.
TEST(HostGrant, WindowCommandsOnlyRead)
{
    for (const auto& set : permission_sets()) {
        for (std::string_view command : set.commands) {
            if (!command.starts_with("window."))
                continue;
            bool query = command.starts_with("window.is_") || command == "window.title" || command.ends_with("_position") || command.ends_with("_size")
                || command.ends_with("monitor") || command.ends_with("monitors") || command == "window.scale_factor" || command == "window.theme";
            EXPECT_TRUE(query || command == "window.toggle_maximize_from_drag_region") << command;
        }
    }
}

// Every command the grant admits has a handler, so a granted call never ends as "not found".
TEST(HostGrant, EveryGrantedCommandOfAWindowlessServiceHasAHandler)
{
    Registered host;
    ResourceTable resources;
    EventHub events;
    class NoTasks final : public DelayedTasks {
        TaskId run_after(std::chrono::milliseconds, std::function<void()>) override { return 1; }
        void cancel(TaskId) override { }
    } tasks;
    StoreService stores { ConfinedFolder { "/nonexistent/com.quillorn.app", {} }, tasks, resources, events };
    stores.register_commands(host.registry);
    // A secret service that never answers: only the handlers' presence matters here.
    class SilentSecrets final : public platform::SecretStore {
        void lookup(Found) override { }
        void store(std::string_view, Done) override { }
        void clear(Done) override { }
    };
    SessionTokenService session_token { std::make_unique<SilentSecrets>(), "/nonexistent/session-token", [](std::string_view) { } };
    session_token.register_commands(host.registry);
    for (const auto& set : permission_sets()) {
        for (std::string_view command : set.commands) {
            if (command.starts_with("window.") || command.starts_with("webview."))
                continue; // registered with the window, tested in the real app
            std::string name(command.ends_with(".*") ? std::string(command.substr(0, command.size() - 1)) + "anything" : command);
            auto answer = host.registry.dispatch({ name, "main", Json::object() });
            if (!answer)
                EXPECT_EQ(answer.error().find("not found"), std::string::npos) << name << ": " << answer.error();
        }
    }
}

TEST(EventCommands, EveryCommandThatNamesAnEventRefusesAnInvalidName)
{
    Registered host;
    std::vector<std::string> delivered;
    host.events.set_delivery([&](std::string_view, const std::string& message) { delivered.push_back(message); });
    struct Case {
        const char* command;
        Json args;
        const char* answer; // starts with "error: " when refused
    };
    const Case cases[] = {
        { "event.listen", { { "event", "sync" } }, "1" },
        { "app.listen", { { "event", "sync" } }, "2" },
        { "event.emit", { { "event", "sync" }, { "payload", 5 } }, "null" },
        { "event.emit_to", { { "target", "main" }, { "event", "sync" } }, "null" },
        { "event.listen", { { "event", "a b" } }, R"(error: "a b" is not a valid event name)" },
        { "app.listen", { { "event", "" } }, R"(error: "" is not a valid event name)" },
        { "event.emit", { { "event", "<x>" } }, R"(error: "<x>" is not a valid event name)" },
        { "event.emit_to", { { "target", "main" }, { "event", "a b" } }, R"(error: "a b" is not a valid event name)" },
        { "event.emit_to", { { "event", "sync" } }, R"(error: the argument "target" must be a string)" },
        { "app.listen", Json::object(), R"(error: the argument "event" must be a string)" },
        { "event.emit", { { "event", 7 } }, R"(error: the argument "event" must be a string)" },
        // Both services hold the same listeners: one removes what the other added.
        { "event.unlisten", { { "event", "sync" }, { "id", 2 } }, "true" },
        { "app.unlisten", { { "event", "sync" }, { "id", 2 } }, "false" },
        { "app.unlisten", { { "event", "a b" }, { "id", 1 } }, "false" },
        { "app.unlisten", { { "event", "sync" } }, R"(error: the argument "id" must be a whole number)" },
    };
    for (const auto& test : cases) {
        auto answer = host.registry.dispatch({ test.command, "main", test.args });
        std::string seen = answer ? answer->dump() : "error: " + answer.error();
        EXPECT_EQ(seen, test.answer) << test.command << " " << test.args.dump();
    }
    // Each accepted emit made one message for the main window; the refused ones made none.
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_EQ(host.events.listener_count(), 1u);
}

TEST(EventHub, DeliversToTheListenersOfAnEventInTheTargetWindow)
{
    EventHub events;
    std::vector<std::pair<std::string, Json>> delivered;
    events.set_delivery([&](std::string_view window, const std::string& message) { delivered.emplace_back(window, Json::parse(message)); });
    auto first = events.listen("progress", "main");
    auto second = events.listen("progress", "main");
    events.listen("other", "main");
    auto elsewhere = events.listen("progress", "second");

    EXPECT_EQ(events.emit("progress", 5), 3u);
    ASSERT_EQ(delivered.size(), 2u) << "one message per window";
    EXPECT_EQ(delivered[0].first, "main");
    EXPECT_EQ(delivered[0].second, (Json { { "event", "progress" }, { "listeners", { first, second } }, { "payload", 5 } }));
    EXPECT_EQ(delivered[1].second["listeners"], Json::array({ elsewhere }));

    delivered.clear();
    EXPECT_TRUE(events.unlisten("progress", first));
    EXPECT_FALSE(events.unlisten("other", second)) << "an id is removed only with its own event";
    EXPECT_EQ(events.emit_to("main", "progress", nullptr), 1u);
    EXPECT_EQ(events.emit_to("nowhere", "progress", nullptr), 0u);
    events.forget_window("main");
    EXPECT_EQ(events.emit("progress", nullptr), 1u);
    EXPECT_EQ(events.listener_count(), 1u);

    const std::pair<const char*, bool> names[] = { { "store:change", true }, { "a/b-c_d", true }, { "", false }, { "a b", false }, { "é", false }, { "<x>", false } };
    for (auto [name, valid] : names)
        EXPECT_EQ(EventHub::is_valid_event_name(name), valid) << name;
}
