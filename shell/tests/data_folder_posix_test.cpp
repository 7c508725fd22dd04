#include "data_folder.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillorn;

using DataFolderPermissions = TemporaryFolder;

namespace {

unsigned mode_of(const std::filesystem::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

} // namespace

TEST_F(DataFolderPermissions, IsPrivateToTheUserWhetherNewOrLeftOpenByAnOlderBuild)
{
    auto located = data_folder_in({ .home = {}, .data = m_path, .local_data = m_path, .config = {}, .cache = {}, .temp = {} }, "com.quillorn.app");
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
