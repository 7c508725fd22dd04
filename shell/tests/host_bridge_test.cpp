#include "host_bridge.h"

#include <gtest/gtest.h>

using namespace quillorn;

namespace {

const HostBridge bridge { "rD=a:<rO9!xQ7lK0z/c?", "quillorn://app.localhost" };

} // namespace

TEST(HostBridge, HearsOnlyItsOwnOriginWithThisRunsKey)
{
    struct Case {
        const char* origin;
        const char* message;
        const char* error;
    };
    const Case cases[] = {
        { "https://cms.example.com", R"({"key":"rD=a:<rO9!xQ7lK0z/c?","command":"app_version"})", "host calls are accepted only from quillorn://app.localhost" },
        { "", R"({"key":"rD=a:<rO9!xQ7lK0z/c?","command":"app_version"})", "host calls are accepted only from quillorn://app.localhost" },
        { "quillorn://app.localhost", R"({"command":"app_version"})", "invalid invoke key" },
        { "quillorn://app.localhost", R"({"key":"rD=a:<rO9!xQ7lK0z/c!","command":"app_version"})", "invalid invoke key" },
        { "quillorn://app.localhost", R"({"key":7,"command":"app_version"})", "invalid invoke key" },
        { "quillorn://app.localhost", "not json", "a host call must be a JSON object" },
        { "quillorn://app.localhost", R"(["rD=a:<rO9!xQ7lK0z/c?"])", "a host call must be a JSON object" },
        { "quillorn://app.localhost", R"({"key":"rD=a:<rO9!xQ7lK0z/c?"})", "a host call must name its command" },
        // A well-formed call: the program has no host command of its own.
        { "quillorn://app.localhost", R"({"key":"rD=a:<rO9!xQ7lK0z/c?","command":"app_version","args":null})", "command app_version not found" },
    };
    for (const auto& test : cases) {
        auto answer = bridge.handle_call(test.origin, test.message);
        ASSERT_FALSE(answer) << test.message;
        EXPECT_EQ(answer.error(), test.error) << test.origin << " " << test.message;
    }
}

TEST(HostBridge, TheKeyReachesOnlyTheRelayNeverThePage)
{
    EXPECT_NE(bridge.relay_script().find(R"("rD=a:<rO9!xQ7lK0z/c?")"), std::string::npos);
    EXPECT_EQ(bridge.page_script().find("rD=a:<rO9!xQ7lK0z/c?"), std::string::npos);
}
