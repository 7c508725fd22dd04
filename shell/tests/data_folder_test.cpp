#include "data_folder.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

using namespace quillorn;

namespace {

platform::UserFolders one_data_folder(const std::filesystem::path& data)
{
    return { .home = {}, .data = data, .local_data = data, .config = {}, .cache = {}, .temp = {} };
}

} // namespace

TEST(DataFolder, KeepsTheStoreInTheDataFolderAndTheProfileOnThisMachine)
{
    struct Case {
        const char* data;
        const char* local_data;
        const char* root;
        const char* web_data;
        const char* web_cache;
    };
    const Case cases[] = {
        // Linux: one folder. The web view's cache sits inside it, not in ~/.cache.
        { "/home/ann/.local/share", "/home/ann/.local/share", "/home/ann/.local/share/com.quillorn.app",
            "/home/ann/.local/share/com.quillorn.app/web-data", "/home/ann/.local/share/com.quillorn.app/web-cache" },
        // Windows: the profile does not roam.
        { "/Users/ann/AppData/Roaming", "/Users/ann/AppData/Local", "/Users/ann/AppData/Roaming/com.quillorn.app",
            "/Users/ann/AppData/Local/com.quillorn.app/web-data", "/Users/ann/AppData/Local/com.quillorn.app/web-cache" },
    };
    for (const auto& test : cases) {
        auto folders = one_data_folder(test.data);
        folders.local_data = test.local_data;
        auto folder = data_folder_in(folders, "com.quillorn.app");
        EXPECT_EQ(folder.root, std::filesystem::path(test.root));
        EXPECT_EQ(folder.web_data, std::filesystem::path(test.web_data));
        EXPECT_EQ(folder.web_cache, std::filesystem::path(test.web_cache));
    }
}

using DataFolderOnDisk = TemporaryFolder;

TEST_F(DataFolderOnDisk, CreatesTheFoldersAndLeavesNoProbeBehind)
{
    auto folder = prepare_data_folder(data_folder_in(one_data_folder(m_path / "deep/er"), "com.quillorn.app"));
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_TRUE(std::filesystem::is_directory(folder->web_data));
    EXPECT_TRUE(std::filesystem::is_directory(folder->web_cache));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST_F(DataFolderOnDisk, AFileInTheWayIsAClearFailure)
{
    std::ofstream(m_path / "com.quillorn.app") << "not a folder";
    auto folder = prepare_data_folder(data_folder_in(one_data_folder(m_path), "com.quillorn.app"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().rfind("the data folder \"" + (m_path / "com.quillorn.app").string() + "\"", 0), 0u) << folder.error();
}

