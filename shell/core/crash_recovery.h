#pragma once

// What to do when the page's process ends without being asked to. A crashed page would
// leave a blank window with no way back, so it starts afresh; but a page that crashes
// again at once would only crash in a loop, so a second crash soon after the first is
// left alone.

#include <chrono>
#include <optional>
#include <string_view>

namespace quillorn {

enum class CrashResponse {
    Reload,
    GiveUp, // the second crash within the interval
};

class CrashRecovery {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration loop_interval = std::chrono::seconds(10);

    [[nodiscard]] CrashResponse after_crash(Clock::time_point now);

private:
    std::optional<Clock::time_point> m_last_crash;
};

// The line for standard error, without "quillorn: ".
[[nodiscard]] std::string_view describe(CrashResponse);

} // namespace quillorn
