/*
 * Claims one data folder several times within a single process and checks which claim becomes the
 * primary instance. The first claim is held while a table of other spellings is tried, then given
 * up so that the folder can be claimed again.
 */
#include "single_instance.h"
#include "temporary_folder.h"

using namespace quillorn;

using SingleInstanceWin32 = TemporaryFolder;

TEST_F(SingleInstanceWin32, OneInstancePerDataFolderWhateverItsSpelling)
{
    using Role = platform::SingleInstance::Role;
    auto first = platform::SingleInstance::claim(m_path / "com.quillorn.app", "com.quillorn.app");
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ((*first)->role(), Role::Primary);

    struct Case {
        std::filesystem::path folder;
        Role role;
    };
    // The application name is the same in every claim, so the folder alone decides the role.
    const Case cases[] = {
        { m_path / "com.quillorn.app", Role::AlreadyRunning },
        // Windows names folders without regard to case, and either slash.
        { m_path / "COM.Quillorn.APP", Role::AlreadyRunning },
        { std::filesystem::path(m_path.wstring() + L"/com.quillorn.app"), Role::AlreadyRunning },
        { m_path / "other" / ".." / "com.quillorn.app", Role::AlreadyRunning },
        // Another profile runs beside it.
        { m_path / "another-profile", Role::Primary },
    };
    for (const auto& test : cases) {
        auto later = platform::SingleInstance::claim(test.folder, "com.quillorn.app");
        // Meeting a running instance is a successful claim with another role, not an error.
        ASSERT_TRUE(later) << later.error();
        EXPECT_EQ((*later)->role(), test.role) << test.folder;
        if (test.role == Role::AlreadyRunning)
            EXPECT_EQ((*later)->message(), "Quillorn is already running; its window has been brought to the front.");
    }

    // Destroys the held instance, which stands in for the exit of the first process.
    first->reset();
    auto after_exit = platform::SingleInstance::claim(m_path / "com.quillorn.app", "com.quillorn.app");
    ASSERT_TRUE(after_exit);
    EXPECT_EQ((*after_exit)->role(), Role::Primary) << "the lock goes with the process that held it";
}
