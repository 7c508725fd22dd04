#include "window_backend_win32.h"

#include "win32_text.h"

#include <iostream>

namespace quillorn::platform {

using quillorn::win32::wide;
using win32::ComPtr;

namespace {

UserGesture gesture_of(BOOL user_initiated)
{
    return user_initiated ? UserGesture::Present : UserGesture::Absent;
}

} // namespace

void Window::Backend::carry_out(const NavigationAnswer& answer)
{
    if (!answer.load_instead.empty())
        web_view->Navigate(wide(answer.load_instead).c_str());
    if (!answer.open_externally.empty()) {
        if (auto opened = runtime.open_externally(answer.open_externally); !opened)
            std::cerr << "quillorn: " << opened.error() << "\n";
    }
    if (!answer.report.empty())
        std::cerr << "quillorn: " << answer.report << "\n";
}

Result<void> Window::Backend::watch_navigation()
{
    EventRegistrationToken token {};
    // Main-frame and nested-frame navigations, redirects included, through the shared rule.
    auto consider = [this](ICoreWebView2NavigationStartingEventArgs* arguments, Frame frame) {
        BOOL user_initiated = FALSE;
        arguments->get_IsUserInitiated(&user_initiated);
        auto answer = navigation_guard.consider(win32::text_of(arguments, &ICoreWebView2NavigationStartingEventArgs::get_Uri), frame, NavigationTarget::ThisWindow, gesture_of(user_initiated), ExternalLaunchGate::Clock::now());
        if (answer.action == NavigationAnswer::Action::Proceed)
            return;
        arguments->put_Cancel(TRUE);
        carry_out(answer);
    };
    web_view->add_NavigationStarting(
        win32::make_handler<ICoreWebView2NavigationStartingEventHandler>([consider](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* arguments) {
            consider(arguments, Frame::Main);
            return S_OK;
        }).Get(),
        &token);
    web_view->add_FrameNavigationStarting(
        win32::make_handler<ICoreWebView2NavigationStartingEventHandler>([consider](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* arguments) {
            consider(arguments, Frame::Nested);
            return S_OK;
        }).Get(),
        &token);

    // There is only the one window: a new one is never opened, and a web or mail address
    // the student asked for goes to the system's program.
    web_view->add_NewWindowRequested(
        win32::make_handler<ICoreWebView2NewWindowRequestedEventHandler>([this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* arguments) {
            arguments->put_Handled(TRUE);
            BOOL user_initiated = FALSE;
            arguments->get_IsUserInitiated(&user_initiated);
            carry_out(navigation_guard.consider(win32::text_of(arguments, &ICoreWebView2NewWindowRequestedEventArgs::get_Uri), Frame::Main, NavigationTarget::NewWindow, gesture_of(user_initiated), ExternalLaunchGate::Clock::now()));
            return S_OK;
        }).Get(),
        &token);

    // A new document: what the old one held in the host is gone. Documents that load
    // without a navigation the rule saw (about:blank, say) must not replace the portal.
    web_view->add_ContentLoading(
        win32::make_handler<ICoreWebView2ContentLoadingEventHandler>([this](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) {
            if (settings.host_channel && settings.host_channel->page_replaced)
                settings.host_channel->page_replaced();
            std::string address = win32::text_of(web_view.Get(), &ICoreWebView2::get_Source);
            if (navigation_guard.accepts_main_document(address))
                return S_OK;
            std::cerr << "quillorn: the window was carried away from the portal; loading the portal again\n";
            web_view->Navigate(wide(settings.first_address).c_str());
            return S_OK;
        }).Get(),
        &token);

    // Nothing the page asks for is granted: camera, microphone, location, notifications...
    web_view->add_PermissionRequested(
        win32::make_handler<ICoreWebView2PermissionRequestedEventHandler>([](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* arguments) {
            arguments->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
            return S_OK;
        }).Get(),
        &token);

    // A page process that ends without being asked to comes back once, under the shared
    // crash-loop rule.
    web_view->add_ProcessFailed(
        win32::make_handler<ICoreWebView2ProcessFailedEventHandler>([this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* arguments) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind {};
            arguments->get_ProcessFailedKind(&kind);
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                // The whole web view is gone with it; closing ends the app as usual.
                std::cerr << "quillorn: the web view's browser process ended; closing the window\n";
                if (window)
                    PostMessageW(window, WM_CLOSE, 0, 0);
                return S_OK;
            }
            if (kind != COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED)
                return S_OK;
            auto response = crash_recovery.after_crash(CrashRecovery::Clock::now());
            std::cerr << "quillorn: " << describe(response) << "\n";
            if (response == CrashResponse::Reload)
                web_view->Reload();
            return S_OK;
        }).Get(),
        &token);

    // The portal has nothing to download, and a page's download would write a file of its
    // choosing into the student's folders.
    auto web_view4 = win32::interface_of<ICoreWebView2_4>(web_view);
    if (!web_view4)
        return Error { "the WebView2 Runtime is older than build " + std::string(win32::oldest_runtime_build) + ": it lacks ICoreWebView2_4" };
    web_view4->add_DownloadStarting(
        win32::make_handler<ICoreWebView2DownloadStartingEventHandler>([](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* arguments) {
            arguments->put_Cancel(TRUE);
            arguments->put_Handled(TRUE);
            std::cerr << "quillorn: a download a page started was cancelled\n";
            return S_OK;
        }).Get(),
        &token);
    return {};
}

} // namespace quillorn::platform
