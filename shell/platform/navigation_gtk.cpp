/*
 * Keeps the GTK window on the portal and brings the page back after a crash. WebKit's signals feed
 * three checks on navigation: decide_policy judges a request before it loads, decide_response
 * judges the main document when its response arrives, and return_to_portal_if_carried_away looks
 * at what was actually committed. All three consult navigation_guard, which holds the rules, while
 * this code translates WebKit's types and carries out the answers. Crashes take a separate path
 * through crash_recovery.
 */
#include "window_backend_gtk.h"

#include "external_launch_gtk.h"

#include <iostream>

namespace quillorn::platform {

// The handlers keep a plain pointer to this Backend, so it must outlive their connections to the
// web view.
void Window::Backend::watch_navigation()
{
    g_signal_connect(web_view, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, Backend* self) -> gboolean {
        return self->decide_policy(decision, type);
    }), this);
    g_signal_connect(web_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, Backend* self) {
        self->return_to_portal_if_carried_away(event);
    }), this);
    g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, Backend* self) {
        self->recover_from_crash(reason);
    }), this);
}

// Returning TRUE tells WebKit that the decision has been dealt with here, whether used or ignored.
// FALSE leaves it to WebKit's default handling.
gboolean Window::Backend::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));

    auto target = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? NavigationTarget::ThisWindow : NavigationTarget::NewWindow;
    // A request for a new window keeps Frame::Main; only a navigation in this window has its frame
    // worked out below.
    Frame frame = Frame::Main;
    if (target == NavigationTarget::ThisWindow) {
        auto navigation = webkit_navigation_action_get_navigation_type(action);
        bool from_form = navigation == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || navigation == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
        // The frame is inferred from the address and from whether a form was submitted, so
        // resubmitting a form must count as a submission too.
        frame = frame_of_unattributed_navigation(address, from_form ? NavigationCause::FormSubmission : NavigationCause::Other);
    }
    auto gesture = webkit_navigation_action_is_user_gesture(action) ? UserGesture::Present : UserGesture::Absent;

    auto answer = navigation_guard.consider(address, frame, target, gesture, ExternalLaunchGate::Clock::now());
    if (answer.action == NavigationAnswer::Action::Proceed) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The refusal comes first, then whatever the answer asks for instead. The three fields are
    // tested separately, so one answer can both open a program and print a report.
    webkit_policy_decision_ignore(decision);
    if (!answer.load_instead.empty())
        webkit_web_view_load_uri(web_view, answer.load_instead.c_str());
    if (!answer.open_externally.empty())
        gtk::launch_default_program(answer.open_externally, settings.launch_file_creation_mask, settings.environment_not_inherited);
    if (!answer.report.empty())
        std::cerr << "quillorn: " << answer.report << "\n";
    return TRUE;
}

gboolean Window::Backend::decide_response(WebKitResponsePolicyDecision* decision)
{
    // Nested frames and subresources are left to WebKit's default; only the document that would
    // fill the window is checked here.
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision))
        return FALSE;
    if (navigation_guard.accepts_main_document(webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision))))
        return FALSE;
    // Ignoring the response stops the load before it commits, so the current document stays.
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
}

// Documents that load without a response of their own (about:blank, about:srcdoc)
// pass decide_response by. Should one replace the portal, the portal comes back.
void Window::Backend::return_to_portal_if_carried_away(WebKitLoadEvent event)
{
    // Only at commit has the new document taken the old one's place; the other load events say
    // nothing about that.
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    const char* address = webkit_web_view_get_uri(web_view);
    if (!address || navigation_guard.accepts_main_document(address))
        return;
    std::cerr << "quillorn: the window was carried away from the portal; loading the portal again\n";
    // Going back returns to the previous history entry. If that is not an accepted document
    // either, its own commit brings control here again.
    if (webkit_web_view_can_go_back(web_view))
        webkit_web_view_go_back(web_view);
    else
        webkit_web_view_load_uri(web_view, settings.first_address.c_str());
}

void Window::Backend::recover_from_crash(WebKitWebProcessTerminationReason reason)
{
    // The application ended the process itself, so this is not counted as a crash.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
        return;
    auto response = crash_recovery.after_crash(CrashRecovery::Clock::now());
    std::cerr << "quillorn: " << describe(response) << "\n";
    // With any other response the page is not reloaded, and the line printed above is the only
    // effect here.
    if (response == CrashResponse::Reload)
        webkit_web_view_reload(web_view);
}

} // namespace quillorn::platform
