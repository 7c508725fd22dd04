#include "crash_recovery.h"

#include <gtest/gtest.h>

using namespace quillorn;
using namespace std::chrono_literals;

TEST(CrashRecovery, ReloadsAfterACrashButNotInALoop)
{
    const CrashRecovery::Clock::time_point start {};
    struct Step {
        std::chrono::milliseconds at;
        CrashResponse response;
    };
    // One recovery through the sequence: each answer depends on the crash before it.
    const Step steps[] = {
        { 0ms, CrashResponse::Reload },
        { 9'999ms, CrashResponse::GiveUp },
        // Measured from the last crash, the one given up on included.
        { 19'998ms, CrashResponse::GiveUp },
        { 29'998ms, CrashResponse::Reload },
        { 39'998ms, CrashResponse::Reload },
    };
    CrashRecovery recovery;
    for (const auto& step : steps)
        EXPECT_EQ(recovery.after_crash(start + step.at), step.response) << "at " << step.at.count() << " ms";
}
