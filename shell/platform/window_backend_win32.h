#pragma once

// The Windows backend's state behind Window: the top-level window and the WebView2 web
// view in it. Its parts live in files of their own: window_win32.cpp (the window),
// web_view_win32.cpp (environment, controller, settings, scripts), private_origin_win32.cpp
// (the request handler), host_channel_win32.cpp (the bridge), navigation_win32.cpp (where
// the page may go, what it may start, its crashes), context_menu_win32.cpp and
// window_state_win32.cpp (what the host services read).

#include "crash_recovery.h"
#include "navigation_guard.h"
#include "webview2_com_win32.h"
#include "webview2_environment_win32.h"
#include "window.h"

#include <memory>
#include <optional>

namespace quillorn::platform {

namespace win32 {
class PrivateOriginServer;
}

struct Window::Backend {
    EventLoop& loop;
    WebViewSettings settings;
    win32::WebViewRuntime runtime;
    std::wstring title;
    Size minimum_inner_size;
    HWND window { nullptr };
    HICON big_icon { nullptr };
    HICON small_icon { nullptr };
    HBRUSH background_brush { nullptr };
    COLORREF background { RGB(255, 255, 255) };

    win32::ComPtr<ICoreWebView2Environment> environment;
    win32::ComPtr<ICoreWebView2Controller> controller;
    win32::ComPtr<ICoreWebView2> web_view;
    std::unique_ptr<win32::PrivateOriginServer> private_origin;
    std::wstring host_state_script_id;
    std::optional<std::string> host_state_script_waiting; // replaced before its predecessor was added
    bool adding_host_state_script { false };
    NavigationGuard navigation_guard;
    CrashRecovery crash_recovery;

    Backend(EventLoop&, WebViewSettings, win32::WebViewRuntime);
    ~Backend();

    // window_win32.cpp
    [[nodiscard]] Result<void> create_window(const WindowSettings&);
    LRESULT handle_message(UINT, WPARAM, LPARAM);
    void follow_system_theme();
    void fit_web_view();
    [[nodiscard]] UINT dpi() const;

    // web_view_win32.cpp
    [[nodiscard]] Result<void> create_web_view();
    [[nodiscard]] Result<void> configure_web_view();
    void add_document_start_script(const std::string& source);
    void replace_host_state_script(std::string_view source);

    // private_origin_win32.cpp
    [[nodiscard]] Result<void> serve_private_origin();

    // host_channel_win32.cpp
    [[nodiscard]] Result<void> open_host_channel();
    void post_to_page(std::string_view message);

    // navigation_win32.cpp
    [[nodiscard]] Result<void> watch_navigation();
    void carry_out(const NavigationAnswer&);

    // context_menu_win32.cpp
    [[nodiscard]] Result<void> restrict_context_menu();
};

namespace win32 {
// The origin ("https://app.localhost") of an address, or "" when it has none.
[[nodiscard]] std::string origin_of(std::string_view address);
}

} // namespace quillorn::platform
