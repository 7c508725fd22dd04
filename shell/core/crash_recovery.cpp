/*
 * Remembers the time of the last crash and chooses the response to the next one from it.
 */
#include "crash_recovery.h"

namespace quillorn {

CrashResponse CrashRecovery::after_crash(Clock::time_point now)
{
    bool crashed_just_now = m_last_crash && now - *m_last_crash < loop_interval;
    // Stored after giving up too, so the interval runs from the latest crash: crashes at 0, 9 and
    // 18 seconds give Reload, GiveUp, GiveUp.
    m_last_crash = now;
    return crashed_just_now ? CrashResponse::GiveUp : CrashResponse::Reload;
}

std::string_view describe(CrashResponse response)
{
    switch (response) {
    case CrashResponse::Reload:
        return "the page's process ended unexpectedly; reloading the page";
    case CrashResponse::GiveUp:
        return "the page's process ended twice within 10 seconds; not reloading it again";
    }
    return "";
}

} // namespace quillorn
