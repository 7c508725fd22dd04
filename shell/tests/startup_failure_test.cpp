#include "startup_failure.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace quillorn;

TEST(StartupFailure, EachStageHasItsOwnWording)
{
    EXPECT_EQ(startup_failure_message(StartupStage::BuilderThread, "Resource temporarily unavailable"),
        "unable to create thread with 8MiB stack: Resource temporarily unavailable");
    EXPECT_EQ(startup_failure_message(StartupStage::Description, "the trusted certificate file \"/x.pem\" cannot be read: No such file or directory"),
        "the trusted certificate file \"/x.pem\" cannot be read: No such file or directory");
    EXPECT_EQ(startup_failure_message(StartupStage::Application, "no graphical display to open"),
        "error while running Quillorn: no graphical display to open");
    EXPECT_EQ(startup_failure_message(StartupStage::Setup, "the data folder \"/d\" is not writable: Read-only file system"),
        "Failed to setup app: the data folder \"/d\" is not writable: Read-only file system");
}

// The process must end abnormally, without exit handlers: an atexit handler that
// printed would show that it ran.
TEST(StartupFailureDeathTest, WritesTheMessageAndAbortsWithoutExitHandlers)
{
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            fail_startup(StartupStage::Setup, "boom");
        },
        ::testing::KilledBySignal(SIGABRT), "^Failed to setup app: boom\n$");
}

// Where a dialog can be shown, it shows the same message after the line on standard
// error, and the process still ends abnormally once the user has closed it.
TEST(StartupFailureDeathTest, ShowsTheMessageInADialogAfterTheLineAndStillAborts)
{
    EXPECT_EXIT(
        {
            fail_startup(StartupStage::Setup, "the data folder \"/d\" is not writable", [](std::string_view title, std::string_view message) {
                std::fprintf(stderr, "dialog \"%.*s\": %.*s\n", int(title.size()), title.data(), int(message.size()), message.data());
                return true;
            });
        },
        ::testing::KilledBySignal(SIGABRT), "^Failed to setup app: the data folder \"/d\" is not writable\ndialog \"Quillorn\": Failed to setup app: the data folder \"/d\" is not writable\n$");
}
