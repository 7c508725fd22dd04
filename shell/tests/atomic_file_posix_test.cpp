#include "atomic_file.h"
#include "temporary_folder.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quillorn;

using AtomicFile = TemporaryFolder;

TEST_F(AtomicFile, ANewFileIsTheOwnersAlone)
{
    auto file = m_path / "store.json";
    ASSERT_TRUE(replace_file_atomically(file, "{}"));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AtomicFile, AFailedWriteLeavesTheOldFileWhole)
{
    auto file = m_path / "store.json";
    write(file, "old content");
    // The file size limit makes the write fail part-way, as a full disk would.
    std::string large(64 * 1024, 'x');
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto replaced = replace_file_atomically(file, large);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().find("cannot write"), std::string::npos) << replaced.error();
    EXPECT_EQ(read(file), "old content");
    EXPECT_EQ(files_in(m_path), 1u);
}

// A process killed at any moment while saving leaves one whole version, never a mix.
TEST_F(AtomicFile, AKillWhileSavingLeavesOneWholeVersion)
{
    auto file = m_path / "store.json";
    const std::string first(256 * 1024, 'a');
    const std::string second(256 * 1024, 'b');
    ASSERT_TRUE(replace_file_atomically(file, first));

    int progress[2];
    ASSERT_EQ(pipe(progress), 0);
    pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        close(progress[0]);
        for (int round = 0;; ++round) {
            if (!replace_file_atomically(file, round % 2 ? first : second))
                _exit(1);
            char done = 1;
            (void)!::write(progress[1], &done, 1);
        }
    }
    close(progress[1]);
    // Let it save a few times, then kill it, most likely in the middle of a save.
    char done = 0;
    for (int saves = 0; saves < 5; ++saves)
        ASSERT_EQ(::read(progress[0], &done, 1), 1);
    kill(saver, SIGKILL);
    int status = 0;
    waitpid(saver, &status, 0);
    close(progress[0]);

    std::string left = read(file);
    EXPECT_TRUE(left == first || left == second) << "the file holds " << left.size() << " bytes of a mix";
}
