#pragma once

// The GTK backend's state behind Window: the toplevel and the WebKit web view in it.
// Its parts live in files of their own: window_gtk.cpp (the window), web_view_gtk.cpp
// (the web context, the page's settings and the view), navigation_gtk.cpp (where the
// page may go, and its crashes) and window_state_gtk.cpp (what the host services read).

#include "crash_recovery.h"
#include "gobject_pointer_gtk.h"
#include "navigation_guard.h"
#include "window.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quillorn::platform {

struct Window::Backend {
    EventLoop& loop;
    WebViewSettings settings;
    // The private origin's pages, as WebKit's user content allow lists spell them.
    std::string own_pages_pattern;
    GtkWidget* window { nullptr };
    WebKitWebView* web_view { nullptr };
    gtk::GObjectPointer<WebKitWebContext> context;
    gtk::GObjectPointer<WebKitUserContentManager> content_manager;
    WebKitUserScript* host_state_script { nullptr };
    gtk::GObjectPointer<WebKitSettings> web_settings;
    gtk::GObjectPointer<WebKitWebsitePolicies> website_policies;
    GdkRGBA background {};
    bool has_background { false };
    NavigationGuard navigation_guard;
    CrashRecovery crash_recovery;

    Backend(EventLoop&, WebViewSettings);
    ~Backend();

    // window_gtk.cpp
    [[nodiscard]] Result<void> create_window(const WindowSettings&);
    void choose_background(const std::string& colour);

    // web_view_gtk.cpp
    [[nodiscard]] Result<void> create_context();
    void create_page_configuration();
    enum class Controlled { ByUser, ByAutomation };
    void install_web_view(Controlled);
    void put_web_view_in_window();
    void replace_host_state_script(std::string_view source);

    // navigation_gtk.cpp
    void watch_navigation();
    gboolean decide_policy(WebKitPolicyDecision*, WebKitPolicyDecisionType);
    gboolean decide_response(WebKitResponsePolicyDecision*);
    void return_to_portal_if_carried_away(WebKitLoadEvent);
    void recover_from_crash(WebKitWebProcessTerminationReason);
};

} // namespace quillorn::platform
