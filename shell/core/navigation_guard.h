#pragma once

// What a web view backend does when its page asks to go somewhere: the navigation policy
// and the external-launch gate put together, so that every backend acts alike and only
// carries out the answer with its toolkit.

#include "external_launch.h"
#include "navigation_policy.h"

#include <string>
#include <string_view>

namespace quillorn {

enum class NavigationTarget {
    ThisWindow,
    NewWindow, // a link with a target, window.open(): there is only the one window
};

// How a navigation came about, for the web views that do not say which frame it is for.
enum class NavigationCause {
    FormSubmission, // a form posted or posted again
    Other,
};

// WebKitGTK's navigation actions do not say which frame they are for. The portal's
// nested frames (the inline PDF viewer) need its blob: addresses, so those count as
// nested here and the main frame's answer is refused where the main frame can be told
// apart (NavigationGuard::accepts_main_document on the response). about:blank and
// about:srcdoc get no response to refuse, and the portal never loads them into a frame:
// they count as the main frame, so they are refused in every frame. A form posted to a
// blob: address is committed without a response check, and the portal never submits
// forms to one: it is refused too, whatever the frame.
[[nodiscard]] Frame frame_of_unattributed_navigation(std::string_view address, NavigationCause);

struct NavigationAnswer {
    enum class Action {
        Proceed, // let the web view go on
        Cancel,  // stop it; then do what the fields below ask, if anything
    };
    Action action { Action::Cancel };
    std::string load_instead;    // an address to load in the main frame in its place
    std::string open_externally; // an address for the system's browser or mail program
    std::string report;          // a line for standard error, without "quillorn: "
};

class NavigationGuard {
public:
    explicit NavigationGuard(std::string app_origin);

    // A navigation asked for by the page (a link, a form, a script, a meta refresh). Each
    // launch the answer allows counts against the launch gate's interval.
    [[nodiscard]] NavigationAnswer consider(std::string_view address, Frame, NavigationTarget, UserGesture, ExternalLaunchGate::Clock::time_point now);

    // Whether a document at this address may be the main frame's: asked when its response
    // arrives and again when it is committed, for the documents that load without one.
    [[nodiscard]] bool accepts_main_document(std::string_view address) const;

    [[nodiscard]] const std::string& app_origin() const { return m_origin; }

private:
    std::string m_origin;
    ExternalLaunchGate m_launch_gate;
};

} // namespace quillorn
