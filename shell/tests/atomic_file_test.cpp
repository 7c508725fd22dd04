#include "atomic_file.h"
#include "temporary_folder.h"

using namespace quillorn;

using AtomicFile = TemporaryFolder;

TEST_F(AtomicFile, ReplacesTheFileAndCreatesItsFolder)
{
    auto file = m_path / "deep/store.json";
    ASSERT_TRUE(replace_file_atomically(file, "{}"));
    ASSERT_TRUE(replace_file_atomically(file, "{\n  \"a\": 1\n}"));
    EXPECT_EQ(read(file), "{\n  \"a\": 1\n}");
    EXPECT_EQ(files_in(file.parent_path()), 1u) << "no temporary file is left behind";
}
