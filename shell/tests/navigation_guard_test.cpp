/*
 * Checks how navigations of the web view are answered: which frame an unattributed one is taken to
 * belong to, what the guard replies, and which addresses may be the main document. Replies are
 * compared as short phrases made by `spelled`, so one string covers the action and its side
 * effects. The guard remembers when it last let an address be opened outside the app, so the steps
 * of the sequence test depend on their order. Time is passed in with each call, so the test
 * doesn't wait.
 */
#include "navigation_guard.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillorn;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view origin = "quillorn://app.localhost";

// Turns an answer into one phrase, with its parts in a fixed order and empty parts left out. A
// bare "cancel" in a table therefore also states that nothing is loaded, opened or reported.
std::string spelled(const NavigationAnswer& answer)
{
    std::string text = answer.action == NavigationAnswer::Action::Proceed ? "proceed" : "cancel";
    if (!answer.load_instead.empty())
        text += ", load " + answer.load_instead;
    if (!answer.open_externally.empty())
        text += ", open " + answer.open_externally;
    if (!answer.report.empty())
        text += ", report " + answer.report;
    return text;
}

} // namespace

TEST(NavigationGuard, FrameOfANavigationTheWebViewDoesNotAttribute)
{
    struct Case {
        std::string_view address;
        NavigationCause cause;
        Frame frame;
    };
    // A "blob:" address, in either letter case, counts as nested unless a form was submitted to
    // it; the other rows fall to the main frame. The choice matters because the guard lets a
    // nested frame proceed to the app's own blob address and cancels the same address in the main
    // frame. Plain "blob" has no colon and so is not such an address.
    const Case cases[] = {
        { "quillorn://app.localhost/courses", NavigationCause::Other, Frame::Main },
        { "blob:quillorn://app.localhost/5b0e8f3c", NavigationCause::Other, Frame::Nested },
        { "BLOB:quillorn://app.localhost/5b0e8f3c", NavigationCause::Other, Frame::Nested },
        // Forms posted to an object address are committed without a response check.
        { "blob:quillorn://app.localhost/5b0e8f3c", NavigationCause::FormSubmission, Frame::Main },
        // Empty documents get no response to refuse: the main frame's rule holds for them.
        { "about:blank", NavigationCause::Other, Frame::Main },
        { "about:srcdoc", NavigationCause::Other, Frame::Main },
        { "blob", NavigationCause::Other, Frame::Main },
        { "", NavigationCause::Other, Frame::Main },
    };
    for (const auto& test : cases)
        EXPECT_EQ(frame_of_unattributed_navigation(test.address, test.cause), test.frame) << test.address;
}

TEST(NavigationGuard, AnswersEachKindOfNavigationInOrder)
{
    // Steps are offsets from the clock's zero point. The first launch comes 10 ms after it and
    // must be granted, so "no launch yet" can't be stored as a launch at time zero.
    const auto start = ExternalLaunchGate::Clock::time_point {};
    // One navigation and the phrase expected for it. The time matters for launches: the one at 10
    // ms is granted, the one at 20 ms is refused, and the one at 1010 ms is granted again. That
    // last one comes exactly 1000 ms after the granted launch but only 990 ms after the refused
    // one, so a full second is enough and a refused attempt doesn't restart the interval.
    struct Step {
        std::chrono::milliseconds at;
        std::string_view address;
        Frame frame;
        NavigationTarget target;
        UserGesture gesture;
        std::string answer;
    };
    // One guard through the whole sequence: launches count against the gate's interval.
    const Step steps[] = {
        { 0ms, "quillorn://app.localhost/courses", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Absent, "proceed" },
        { 0ms, "quillorn://app.localhost/courses", Frame::Main, NavigationTarget::NewWindow, UserGesture::Present, "cancel, load quillorn://app.localhost/courses" },
        { 0ms, "QUILLORN://App.Localhost/login?x#y", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Absent, "cancel, load quillorn://app.localhost/login?x#y" },
        { 0ms, "QUILLORN://App.Localhost/login", Frame::Nested, NavigationTarget::ThisWindow, UserGesture::Absent, "cancel" },
        { 0ms, "blob:quillorn://app.localhost/5b0e8f3c", Frame::Nested, NavigationTarget::ThisWindow, UserGesture::Absent, "proceed" },
        { 0ms, "blob:quillorn://app.localhost/5b0e8f3c", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Absent, "cancel" },
        { 0ms, "about:blank", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Absent, "cancel" },
        { 0ms, "file:///etc/passwd", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Present, "cancel" },
        { 0ms, "https://cms.example.com/refresh", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Absent,
            "cancel, report a page asked to open an address outside the app; refused: the page asked without a click or key press" },
        { 10ms, "https://cms.example.com/a", Frame::Main, NavigationTarget::NewWindow, UserGesture::Present, "cancel, open https://cms.example.com/a" },
        { 20ms, "mailto:teacher@example.com", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Present,
            "cancel, report a page asked to open an address outside the app; refused: less than a second after the last one" },
        { 1010ms, "mailto:teacher@example.com", Frame::Nested, NavigationTarget::ThisWindow, UserGesture::Present, "cancel, open mailto:teacher@example.com" },
        { 3000ms, "https://bank.example.com@evil.example/", Frame::Main, NavigationTarget::ThisWindow, UserGesture::Present,
            "cancel, report a page asked to open an address outside the app; refused: the address names a user before its host" },
    };
    NavigationGuard guard { std::string(origin) };
    for (const auto& step : steps)
        EXPECT_EQ(spelled(guard.consider(step.address, step.frame, step.target, step.gesture, start + step.at)), step.answer) << step.address << " at " << step.at.count() << " ms";
}

TEST(NavigationGuard, OnlyTheAppsOwnOriginMayHoldTheMainDocument)
{
    // The guard is const here, so `accepts_main_document` has to stay callable without changing
    // it.
    const NavigationGuard guard { std::string(origin) };
    struct Case {
        std::string_view address;
        bool accepted;
    };
    // Even a blob address of the app's own origin is refused as the main document, so sharing the
    // origin is not enough.
    const Case cases[] = {
        { "quillorn://app.localhost/login", true },
        { "QUILLORN://app.localhost/login", false }, // loaded again under its own spelling first
        { "about:blank", false },
        { "about:srcdoc", false },
        { "blob:quillorn://app.localhost/5b0e8f3c", false },
        { "https://cms.example.com/", false },
    };
    for (const auto& test : cases)
        EXPECT_EQ(guard.accepts_main_document(test.address), test.accepted) << test.address;
}
