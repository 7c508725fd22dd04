/*
 * Runs user_folders_from over a table of environments and account homes, and compares the folders
 * it returns with the row's own. The environment reaches it as a lookup built from a map, so the
 * variables of the machine running the test play no part.
 */
#include "lookup_table.h"
#include "user_folders_xdg.h"

#include <gtest/gtest.h>

using namespace quillorn;

TEST(UserFoldersXdg, FollowTheXdgVariablesThenTheHomeFolder)
{
    struct Case {
        std::map<std::string, std::string> environment;
        std::optional<std::string> account_home;
        const char* data; // null: the folders cannot be determined
        const char* config;
        const char* cache;
        const char* temp;
    };
    const Case cases[] = {
        { { { "HOME", "/home/ann" } }, "/home/other", "/home/ann/.local/share", "/home/ann/.config", "/home/ann/.cache", "/tmp" },
        { { { "HOME", "/home/ann" }, { "XDG_DATA_HOME", "/data" }, { "XDG_CONFIG_HOME", "/config" }, { "XDG_CACHE_HOME", "/cache" }, { "TMPDIR", "/scratch" } },
            std::nullopt, "/data", "/config", "/cache", "/scratch" },
        // Relative and empty values are ignored, as the rules say.
        { { { "HOME", "/home/ann" }, { "XDG_DATA_HOME", "" }, { "XDG_CONFIG_HOME", "relative/config" }, { "TMPDIR", "tmp" } },
            std::nullopt, "/home/ann/.local/share", "/home/ann/.config", "/home/ann/.cache", "/tmp" },
        // Without HOME, the account's home folder.
        { {}, "/home/ann", "/home/ann/.local/share", "/home/ann/.config", "/home/ann/.cache", "/tmp" },
        { { { "HOME", "relative" } }, "/home/ann", "/home/ann/.local/share", "/home/ann/.config", "/home/ann/.cache", "/tmp" },
        { {}, std::nullopt, nullptr, nullptr, nullptr, nullptr },
        { { { "HOME", "relative" }, { "XDG_DATA_HOME", "/data" } }, "relative", nullptr, nullptr, nullptr, nullptr },
    };
    for (const auto& test : cases) {
        // For example, HOME=/home/ann with XDG_CONFIG_HOME=relative/config gives
        // /home/ann/.config, as if the variable were not set.
        auto folders = platform::xdg::user_folders_from(test_fixtures::lookup_table(test.environment), test.account_home);
        // The last row sets XDG_DATA_HOME to /data and still expects a failure: neither home is
        // absolute, so config and cache have nothing to stand on, and no partial result is given.
        if (!test.data) {
            EXPECT_FALSE(folders);
            continue;
        }
        // Ends the test on failure, because the lines below read through folders.
        ASSERT_TRUE(folders) << folders.error();
        EXPECT_EQ(folders->data, test.data);
        EXPECT_EQ(folders->local_data, test.data) << "one folder on Linux";
        EXPECT_EQ(folders->config, test.config);
        EXPECT_EQ(folders->cache, test.cache);
        EXPECT_EQ(folders->temp, test.temp);
    }
}
