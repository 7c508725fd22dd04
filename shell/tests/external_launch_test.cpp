#include "external_launch.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillorn;
using namespace std::chrono_literals;

TEST(ExternalLaunch, OnlyPlainWebAndMailAddressesLeaveTheApp)
{
    struct Case {
        std::string_view address;
        LaunchVerdict verdict;
    };
    const Case cases[] = {
        { "https://cms.example.com/lesson?page=2#top", LaunchVerdict::Launch },
        { "http://example.com", LaunchVerdict::Launch },
        { "HTTPS://Example.COM/a", LaunchVerdict::Launch },
        { "mailto:teacher@example.com", LaunchVerdict::Launch },
        { "mailto:teacher@example.com?subject=Lesson%202&body=Hello&cc=a@example.com", LaunchVerdict::Launch },
        { "MAILTO:teacher@example.com?Subject=x", LaunchVerdict::Launch },
        // Other schemes never reach another program.
        { "file:///etc/passwd", LaunchVerdict::SchemeNotAllowed },
        { "ftp://example.com/", LaunchVerdict::SchemeNotAllowed },
        { "sms:+15550100", LaunchVerdict::SchemeNotAllowed },
        { "javascript:alert(1)", LaunchVerdict::SchemeNotAllowed },
        { "https:example.com", LaunchVerdict::SchemeNotAllowed },
        { "https:///path", LaunchVerdict::SchemeNotAllowed },
        { "example.com", LaunchVerdict::SchemeNotAllowed },
        // The host the student reads must be the host that is opened.
        { "https://bank.example.com@evil.example/", LaunchVerdict::UserInformation },
        { "https://user:secret@example.com/", LaunchVerdict::UserInformation },
        { "http://example.com\\@evil.example/", LaunchVerdict::UserInformation },
        // A mail program must not be told to attach a local file, however it is spelled.
        { "mailto:a@example.com?attach=/home/student/.ssh/id_rsa", LaunchVerdict::MailHeaderRefused },
        { "mailto:a@example.com?subject=x&Attachment=%2Fetc%2Fpasswd", LaunchVerdict::MailHeaderRefused },
        { "mailto:a@example.com?%61ttach=/etc/passwd", LaunchVerdict::MailHeaderRefused },
        { "mailto:a@example.com?body=x&x-attach-file=/etc/passwd", LaunchVerdict::MailHeaderRefused },
    };
    for (const auto& test : cases)
        EXPECT_EQ(check_launch_address(test.address), test.verdict) << test.address;
}

TEST(ExternalLaunch, NeedsTheStudentsGestureAndAtMostOneLaunchASecond)
{
    using Clock = ExternalLaunchGate::Clock;
    const Clock::time_point start {};
    struct Step {
        Clock::duration at;
        std::string_view address;
        UserGesture gesture;
        LaunchVerdict verdict;
    };
    // One gate through the whole sequence: each step depends on the launches before it.
    const Step steps[] = {
        { 0ms, "https://example.com/refresh", UserGesture::Absent, LaunchVerdict::NoUserGesture },
        { 10ms, "https://example.com/a", UserGesture::Present, LaunchVerdict::Launch },
        { 20ms, "https://example.com/b", UserGesture::Present, LaunchVerdict::TooSoon },
        { 999ms, "mailto:a@example.com", UserGesture::Present, LaunchVerdict::TooSoon },
        // Refused attempts do not move the interval on.
        { 1010ms, "https://example.com/c", UserGesture::Present, LaunchVerdict::Launch },
        { 1500ms, "file:///etc/passwd", UserGesture::Present, LaunchVerdict::SchemeNotAllowed },
        { 2009ms, "https://example.com/d", UserGesture::Present, LaunchVerdict::TooSoon },
        { 2010ms, "https://example.com/e", UserGesture::Absent, LaunchVerdict::NoUserGesture },
        { 2011ms, "https://example.com/f", UserGesture::Present, LaunchVerdict::Launch },
    };
    ExternalLaunchGate gate;
    for (const auto& step : steps)
        EXPECT_EQ(gate.consider(step.address, step.gesture, start + step.at), step.verdict) << step.address << " at " << (step.at / 1ms) << " ms";
}

TEST(ExternalLaunch, ThirtyScriptedAttemptsLaunchNothing)
{
    ExternalLaunchGate gate;
    const auto start = ExternalLaunchGate::Clock::now();
    int launched = 0;
    for (int attempt = 0; attempt < 30; ++attempt) {
        auto address = "https://example.com/" + std::to_string(attempt);
        launched += gate.consider(address, UserGesture::Absent, start + attempt * 2s) == LaunchVerdict::Launch;
    }
    EXPECT_EQ(launched, 0);
}
