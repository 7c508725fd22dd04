/*
 * Turns a policy decision about an address into an answer a web view backend can carry out.
 * consider() asks decide_navigation() first and goes to the launch gate only for addresses meant
 * for the system's browser, so the portal's own navigations leave the gate untouched.
 * accepts_main_document() puts the address to the same policy again as the main frame's, which
 * catches a blob: address that was let through as nested.
 */
#include "navigation_guard.h"

#include "ascii_case.h"

namespace quillorn {

Frame frame_of_unattributed_navigation(std::string_view address, NavigationCause cause)
{
    bool object_address = ascii_equal_ignoring_case(address.substr(0, 5), "blob:");
    return object_address && cause != NavigationCause::FormSubmission ? Frame::Nested : Frame::Main;
}

NavigationGuard::NavigationGuard(std::string app_origin)
    : m_origin(std::move(app_origin))
{
}

NavigationAnswer NavigationGuard::consider(std::string_view address, Frame frame, NavigationTarget target, UserGesture gesture, ExternalLaunchGate::Clock::time_point now)
{
    using Action = NavigationAnswer::Action;
    switch (decide_navigation(address, m_origin, frame)) {
    case NavigationDecision::Allow:
        if (target == NavigationTarget::ThisWindow)
            return { Action::Proceed, {}, {}, {} };
        // There is only one window: a page of ours asked for in a new one opens here.
        return { Action::Cancel, std::string(address), {}, {} };
    case NavigationDecision::LoadOwnSpelling:
        // load_instead goes to the main frame, so filling it in for a nested frame would replace
        // the whole portal; the default answer just cancels.
        if (frame == Frame::Nested)
            return {};
        return { Action::Cancel, own_spelling(address, m_origin), {}, {} };
    case NavigationDecision::OpenInBrowser: {
        auto verdict = m_launch_gate.consider(address, gesture, now);
        if (verdict == LaunchVerdict::Launch)
            return { Action::Cancel, {}, std::string(address), {} };
        return { Action::Cancel, {}, {}, "a page asked to open an address outside the app; refused: " + std::string(describe(verdict)) };
    }
    case NavigationDecision::Refuse:
        return {};
    }
    return {};
}

bool NavigationGuard::accepts_main_document(std::string_view address) const
{
    return decide_navigation(address, m_origin, Frame::Main) == NavigationDecision::Allow;
}

} // namespace quillorn
