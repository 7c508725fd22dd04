#include "data_folder.h"
#include "user_folders.h"

#include <gtest/gtest.h>

using namespace quillorn;

// What the known folders give, and where the app's folders go in them: store.json and
// the token roam with the user; the web view's profile stays on the machine.
TEST(UserFoldersWin32, TheKnownFoldersOfTheUser)
{
    auto folders = platform::user_folders();
    ASSERT_TRUE(folders) << folders.error();
    for (const auto* folder : { &folders->home, &folders->data, &folders->local_data, &folders->temp }) {
        EXPECT_TRUE(folder->is_absolute()) << *folder;
        EXPECT_TRUE(std::filesystem::is_directory(*folder)) << *folder;
    }
    EXPECT_EQ(folders->data.filename(), "Roaming");
    EXPECT_EQ(folders->local_data.filename(), "Local");
    EXPECT_NE(folders->data, folders->local_data);

    auto app = data_folder_in(*folders, "com.quillorn.app");
    EXPECT_EQ(app.root, folders->data / "com.quillorn.app");
    EXPECT_EQ(app.web_data.parent_path(), folders->local_data / "com.quillorn.app");
}
