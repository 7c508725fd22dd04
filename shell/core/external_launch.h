#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string_view>

namespace quillorn {

enum class UserGesture {
    Present, // the navigation came from a click or a key press of the student
    Absent,  // a script, a timer or a meta refresh asked for it
};

enum class LaunchVerdict {
    Launch,
    NoUserGesture,
    SchemeNotAllowed,   // only http, https and mailto leave the app
    UserInformation,    // "https://name@host/": the shown host is not the real one
    MailHeaderRefused,  // a mailto header other than the plain ones (attachments above all)
    TooSoon,            // less than a second after the last launch
};

// Why a launch was refused, for the line on standard error ("allowed" for Launch).
[[nodiscard]] std::string_view describe(LaunchVerdict);

// Whether an address may be handed to the system's browser or mail program at all,
// whatever asked for it.
[[nodiscard]] LaunchVerdict check_launch_address(std::string_view address);

// Decides every attempt to hand an address to another program. A page can ask for a
// launch without the student (a meta refresh, a script in a loop); only the student's own
// gestures get through, and no faster than once a second, so a page cannot flood the
// desktop with browser windows.
class ExternalLaunchGate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration minimum_interval = std::chrono::seconds(1);

    // A Launch verdict counts as a launch: the next one must wait out the interval.
    [[nodiscard]] LaunchVerdict consider(std::string_view address, UserGesture, Clock::time_point now);

private:
    std::optional<Clock::time_point> m_last_launch;
};

// The inspector a test driver asks the app for. A program the student opens from the app
// must start with the desktop's own environment, not with these nor with the web-view
// tuning the app set itself (WebViewSettings::environment_not_inherited).
inline constexpr std::array<std::string_view, 2> app_environment_variables {
    "WEBKIT_INSPECTOR_SERVER",
    "WEBKIT_INSPECTOR_HTTP_SERVER",
};

} // namespace quillorn
