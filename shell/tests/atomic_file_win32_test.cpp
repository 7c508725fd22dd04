#include "atomic_file.h"
#include "temporary_folder.h"

#include <windows.h>

using namespace quillorn;

using AtomicFile = TemporaryFolder;

// Another program holding store.json open (a virus scanner, an editor) makes the last
// step fail: the old file stays whole and nothing is left beside it.
TEST_F(AtomicFile, AFailedReplaceLeavesTheOldFileWhole)
{
    auto file = m_path / "store.json";
    write(file, "old content");
    HANDLE holder = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    auto replaced = replace_file_atomically(file, std::string(64 * 1024, 'x'));
    CloseHandle(holder);

    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().find("cannot replace"), std::string::npos) << replaced.error();
    EXPECT_EQ(read(file), "old content");
    EXPECT_EQ(files_in(m_path), 1u) << "no temporary file is left behind";

    ASSERT_TRUE(replace_file_atomically(file, "new content")) << "once the file is free again";
    EXPECT_EQ(read(file), "new content");
}

// A file that cannot be made beside it (the folder is a file) is a clear failure and
// touches nothing.
TEST_F(AtomicFile, NoFolderToWriteIntoIsAClearFailure)
{
    write(m_path / "not-a-folder", "x");
    auto replaced = replace_file_atomically(m_path / "not-a-folder" / "store.json", "{}");
    ASSERT_FALSE(replaced);
    EXPECT_EQ(read(m_path / "not-a-folder"), "x");
}
