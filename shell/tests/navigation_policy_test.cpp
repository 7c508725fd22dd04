/*
 * Checks how an address is sorted against the app's origin: allowed, loaded again under the
 * origin's spelling, handed to a system program, or refused. The result depends on the address,
 * the origin and the kind of frame, with no state between calls, so rows can be added or moved
 * freely. Refusal is also the answer for text that is no full address, such as "" or
 * "/courses/abc". The last test covers the rewriting that the respelling decision calls for.
 */
#include "navigation_policy.h"

#include <gtest/gtest.h>

using namespace quillorn;

TEST(NavigationPolicy, KeepsTheWindowOnThePortalAndSendsTheWebToTheBrowser)
{
    constexpr std::string_view origin = "quillorn://app.localhost";
    struct Case {
        std::string_view address;
        NavigationDecision decision;
    };
    // Letter case in the scheme and host doesn't make an address foreign, but it decides between
    // Allow and LoadOwnSpelling. A web address needs its "//", so "https:example.com" is refused,
    // while "mailto:" goes through without one. "1http" is refused because a scheme must begin
    // with a letter.
    const Case cases[] = {
        { "quillorn://app.localhost/", NavigationDecision::Allow },
        { "quillorn://app.localhost", NavigationDecision::Allow },
        { "quillorn://app.localhost/courses/abc?x=1#top", NavigationDecision::Allow },
        // Ours in other letter case: loaded under the origin's own spelling.
        { "QUILLORN://APP.LOCALHOST/login", NavigationDecision::LoadOwnSpelling },
        { "quillorn://App.Localhost/courses", NavigationDecision::LoadOwnSpelling },
        // Documents with no way back never replace the portal.
        { "about:blank", NavigationDecision::Refuse },
        { "about:srcdoc", NavigationDecision::Refuse },
        { "ABOUT:BLANK", NavigationDecision::Refuse },
        { "blob:quillorn://app.localhost/5b0e8f3c-1d2a-4c1b-9a57-2f1e0c7d9e11", NavigationDecision::Refuse },
        // Look-alikes of our origin must not pass for it.
        { "quillorn://app.localhost.example.com/", NavigationDecision::Refuse },
        { "quillorn://app.localhost:8080/", NavigationDecision::Refuse },
        { "quillorn://evil@app.localhost/", NavigationDecision::Refuse },
        { "quillorn://app.localhost\\@evil.example/", NavigationDecision::Refuse },
        { "quillorn://other.localhost/", NavigationDecision::Refuse },
        { "quillorn:app.localhost/", NavigationDecision::Refuse },
        { "blob:https://cms.example.com/5b0e8f3c", NavigationDecision::Refuse },
        // The web and mail go to the system's programs.
        { "https://cms.example.com/lesson.pdf", NavigationDecision::OpenInBrowser },
        { "http://example.com", NavigationDecision::OpenInBrowser },
        { "HTTPS://Example.COM/a", NavigationDecision::OpenInBrowser },
        { "mailto:teacher@example.com", NavigationDecision::OpenInBrowser },
        // Everything else stays out.
        { "https:example.com", NavigationDecision::Refuse },
        { "file:///etc/passwd", NavigationDecision::Refuse },
        { "javascript:alert(1)", NavigationDecision::Refuse },
        { "data:text/html,<p>x</p>", NavigationDecision::Refuse },
        { "about:config", NavigationDecision::Refuse },
        { "/courses/abc", NavigationDecision::Refuse },
        { "", NavigationDecision::Refuse },
        { "1http://example.com", NavigationDecision::Refuse },
    };
    // The frame is left out here. The blob address of the portal is refused in this table and
    // allowed in the nested one below, so the default must remain the stricter rule of the main
    // frame.
    for (const auto& test : cases)
        EXPECT_EQ(decide_navigation(test.address, origin), test.decision) << test.address;
}

TEST(NavigationPolicy, NestedFramesMayHoldThePortalsOwnObjects)
{
    constexpr std::string_view origin = "quillorn://app.localhost";
    struct Case {
        std::string_view address;
        NavigationDecision decision;
    };
    // For a blob address, the origin written after "blob:" decides: the portal's passes, while
    // another site's and "null" are refused. The about: documents stay refused in nested frames
    // too.
    const Case cases[] = {
        { "blob:quillorn://app.localhost/5b0e8f3c-1d2a-4c1b-9a57-2f1e0c7d9e11", NavigationDecision::Allow },
        { "quillorn://app.localhost/", NavigationDecision::Allow },
        { "about:blank", NavigationDecision::Refuse },
        { "about:srcdoc", NavigationDecision::Refuse },
        { "blob:https://cms.example.com/5b0e8f3c", NavigationDecision::Refuse },
        { "blob:null/5b0e8f3c", NavigationDecision::Refuse },
        { "data:text/html,<p>x</p>", NavigationDecision::Refuse },
    };
    for (const auto& test : cases)
        EXPECT_EQ(decide_navigation(test.address, origin, Frame::Nested), test.decision) << test.address;
}

TEST(NavigationPolicy, OwnSpellingKeepsPathQueryAndFragment)
{
    // Only the scheme and host, the first 24 characters, are replaced. The capitals in
    // "/Courses/AbC?X=1#Top" must survive, since letter case can matter in a path, query or
    // fragment.
    EXPECT_EQ(own_spelling("QUILLORN://APP.LOCALHOST/Courses/AbC?X=1#Top", "quillorn://app.localhost"), "quillorn://app.localhost/Courses/AbC?X=1#Top");
    // Without a path the result is the bare origin; no slash is added.
    EXPECT_EQ(own_spelling("Quillorn://App.Localhost", "quillorn://app.localhost"), "quillorn://app.localhost");
}
