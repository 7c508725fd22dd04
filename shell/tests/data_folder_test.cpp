#include "data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace quillorn;

TEST(DataFolder, FollowsXdgDataHomeThenHome)
{
    struct Case {
        const char* xdg_data_home;
        const char* home;
        const char* root; // null: no folder can be determined
    };
    const Case cases[] = {
        { "/data", "/home/ann", "/data/com.quillorn.app" },
        { nullptr, "/home/ann", "/home/ann/.local/share/com.quillorn.app" },
        { "", "/home/ann", "/home/ann/.local/share/com.quillorn.app" },
        { "relative/data", "/home/ann", "/home/ann/.local/share/com.quillorn.app" },
        { nullptr, nullptr, nullptr },
        { nullptr, "relative", nullptr },
    };
    for (const auto& test : cases) {
        auto folder = locate_data_folder(test.xdg_data_home, test.home, "com.quillorn.app");
        if (!test.root) {
            EXPECT_FALSE(folder);
            continue;
        }
        ASSERT_TRUE(folder) << folder.error();
        EXPECT_EQ(folder->root, test.root);
        // The web view's cache must sit inside the application's folder, not in ~/.cache.
        EXPECT_EQ(folder->web_data.parent_path(), folder->root);
        EXPECT_EQ(folder->web_cache.parent_path(), folder->root);
    }
}

class TemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillorn-data-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_path); }
    std::filesystem::path m_path;
};

TEST_F(TemporaryFolder, CreatesTheFoldersAndLeavesNoProbeBehind)
{
    auto folder = prepare_data_folder(locate_data_folder((m_path / "deep/er").c_str(), nullptr, "com.quillorn.app").value());
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_TRUE(std::filesystem::is_directory(folder->web_data));
    EXPECT_TRUE(std::filesystem::is_directory(folder->web_cache));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(TemporaryFolder, AFileInTheWayIsAClearFailure)
{
    std::ofstream(m_path / "com.quillorn.app") << "not a folder";
    auto folder = prepare_data_folder(locate_data_folder(m_path.c_str(), nullptr, "com.quillorn.app").value());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().rfind("the data folder \"" + (m_path / "com.quillorn.app").string() + "\"", 0), 0u) << folder.error();
}
