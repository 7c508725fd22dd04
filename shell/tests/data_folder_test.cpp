#include "data_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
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

namespace {

unsigned mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace

TEST_F(TemporaryFolder, IsPrivateToTheUserWhetherNewOrLeftOpenByAnOlderBuild)
{
    auto located = locate_data_folder(m_path.c_str(), nullptr, "com.quillorn.app").value();
    auto fresh = prepare_data_folder(located);
    ASSERT_TRUE(fresh) << fresh.error();
    for (const auto& path : { located.root, located.web_data, located.web_cache })
        EXPECT_EQ(mode_of(path), 0700u) << path;

    // What an older build left: folders and files readable by everyone.
    std::filesystem::create_directories(located.web_data / "localstorage" / "nested");
    std::ofstream(located.web_data / "localstorage" / "nested" / "origin.sqlite3") << "token";
    std::ofstream(located.root / "store.json") << "{}";
    std::filesystem::create_symlink("/etc/hostname", located.root / "a-link");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(located.root))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ::chmod(located.root.c_str(), 0755);
    struct stat target_before {};
    ASSERT_EQ(::stat("/etc/hostname", &target_before), 0);

    auto repaired = prepare_data_folder(located);
    ASSERT_TRUE(repaired) << repaired.error();
    EXPECT_EQ(mode_of(located.root), 0700u);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(located.root)) {
        if (entry.is_symlink())
            continue;
        EXPECT_EQ(mode_of(entry.path()), entry.is_directory() ? 0700u : 0600u) << entry.path();
    }
    // A link is not followed out of the folder.
    struct stat target_after {};
    ASSERT_EQ(::stat("/etc/hostname", &target_after), 0);
    EXPECT_EQ(target_after.st_mode, target_before.st_mode);
}
