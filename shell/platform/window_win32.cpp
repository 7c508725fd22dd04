/*
 * Makes the main window, hosts the web view in it and handles its messages. Window::create finds
 * the runtime, builds a Backend, lets it make the native window, and only then adds the web view.
 * The Backend's address is stored in the window's user data, through which window_procedure hands
 * each message to handle_message. Either side may go first: WM_DESTROY clears the link and the
 * handle, while the Backend's destructor clears the link before destroying a window that is still
 * there.
 */
#include "window_backend_win32.h"

#include "private_origin_win32.h"
#include "win32_text.h"
#include "window_icon_win32.h"

#include <dwmapi.h>

#include <iostream>

namespace quillorn::platform {

using quillorn::win32::wide;

#if QUILLORN_AUTOMATION
// An undefined QUILLORN_AUTOMATION counts as 0 in #if, so a build that does not set it gets the
// false version.
bool automation_built_in() { return true; }
#else
bool automation_built_in() { return false; }
#endif

namespace {

constexpr wchar_t window_class_name[] = L"QuillornMainWindow";

// "#rrggbb" as a Windows colour; white for anything else.
COLORREF colour_from_css(std::string_view css)
{
    if (css.size() != 7 || css[0] != '#')
        return RGB(255, 255, 255);
    // strtoul needs a terminated string, which a view does not promise, hence the copy. "#1a2b3c"
    // gives 0x1a2b3c, taken apart into red 0x1a, green 0x2b and blue 0x3c; RGB puts them together
    // again because a COLORREF keeps red in the lowest byte.
    unsigned long value = std::strtoul(std::string(css.substr(1)).c_str(), nullptr, 16);
    return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

bool system_uses_dark_apps()
{
    DWORD light = 1;
    DWORD size = sizeof light;
    // The value may be absent; the system then counts as light.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme",
            RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
        return false;
    return light == 0;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        // The Backend passed as the last argument of CreateWindowExW arrives here. The handle is
        // stored at once because handle_message already uses it for messages sent before
        // CreateWindowExW returns.
        auto* backend = static_cast<Window::Backend*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(backend));
        backend->window = window;
    }
    auto* backend = reinterpret_cast<Window::Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE, such as the first WM_GETMINMAXINFO, and those after the link is
    // cleared have no Backend and get the default handling.
    if (!backend)
        return DefWindowProcW(window, message, wparam, lparam);
    return backend->handle_message(message, wparam, lparam);
}

} // namespace

// The guard reads the origin from the settings member, since the parameter has been moved from by
// then. Members are initialised in the order of their declaration, so settings must stay declared
// before navigation_guard.
Window::Backend::Backend(EventLoop& event_loop, WebViewSettings web_view_settings, win32::WebViewRuntime web_view_runtime)
    : loop(event_loop)
    , settings(std::move(web_view_settings))
    , runtime(std::move(web_view_runtime))
    , navigation_guard(settings.private_origin.origin)
{
}

Window::Backend::~Backend()
{
    // The web view goes before its window: the controller draws into it.
    if (controller)
        controller->Close();
    web_view.Reset();
    controller.Reset();
    private_origin.reset();
    if (window) {
        // With the link cleared first, the WM_DESTROY sent by DestroyWindow does not come back
        // into a Backend that is being destroyed, nor does it quit the loop.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    for (HICON icon : { big_icon, small_icon }) {
        if (icon)
            DestroyIcon(icon);
    }
    if (background_brush)
        DeleteObject(background_brush);
}

UINT Window::Backend::dpi() const
{
    UINT value = window ? GetDpiForWindow(window) : 0;
    // Never zero, so callers may divide by it: without a window, 96 stands in, a scale of 1.
    return value ? value : USER_DEFAULT_SCREEN_DPI;
}

Result<void> Window::Backend::create_window(const WindowSettings& window_settings)
{
    title = wide(window_settings.title);
    minimum_inner_size = window_settings.minimum_inner_size;
    background = colour_from_css(window_settings.background_colour);
    // Until the page's first frame the window shows the page's own colour.
    background_brush = CreateSolidBrush(background);

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class { sizeof window_class };
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Painted in WM_ERASEBKGND: a class brush would outlive this window's.
    window_class.hbrBackground = nullptr;
    window_class.lpszClassName = window_class_name;
    // The class belongs to the process, so a second window finds it already registered and can use
    // it.
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return Error { "the window class cannot be registered: " + quillorn::win32::error_text(GetLastError()) };

    // Made at the system's place and size first; the size follows from the monitor the
    // window landed on, whose scale is known only then.
    HWND made = CreateWindowExW(0, window_class_name, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!made)
        return Error { "the main window cannot be made: " + quillorn::win32::error_text(GetLastError()) };

    UINT scale = dpi();
    // An inner size of 1200 by 800 at 144 dpi becomes 1800 by 1200 pixels. Adding the frame moves
    // the left and top edges below zero, so the outer size is right minus left and bottom minus
    // top.
    RECT frame { 0, 0, MulDiv(window_settings.inner_size.width, scale, USER_DEFAULT_SCREEN_DPI),
        MulDiv(window_settings.inner_size.height, scale, USER_DEFAULT_SCREEN_DPI) };
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, scale);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    auto icons = win32::application_icons(scale);
    if (!icons)
        return Error { icons.error() };
    // From here the destructor frees the icons, also when a later step of Window::create fails.
    big_icon = icons->big;
    small_icon = icons->small;
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
    follow_system_theme();
    return {};
}

void Window::Backend::follow_system_theme()
{
    BOOL dark = system_uses_dark_apps();
    // DWMWA_USE_IMMERSIVE_DARK_MODE: 20 since Windows 10 20H1, 19 before it.
    if (FAILED(DwmSetWindowAttribute(window, 20, &dark, sizeof dark)))
        DwmSetWindowAttribute(window, 19, &dark, sizeof dark);
}

void Window::Backend::fit_web_view()
{
    // WM_SIZE already arrives while the window is being made, before there is a controller.
    if (!controller)
        return;
    RECT bounds {};
    GetClientRect(window, &bounds);
    controller->put_Bounds(bounds);
}

LRESULT Window::Backend::handle_message(UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_GETMINMAXINFO: {
        // The least inner size, in this monitor's pixels.
        UINT scale = dpi();
        RECT frame { 0, 0, MulDiv(minimum_inner_size.width, scale, USER_DEFAULT_SCREEN_DPI),
            MulDiv(minimum_inner_size.height, scale, USER_DEFAULT_SCREEN_DPI) };
        AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, scale);
        // Windows wants the outer size here, so the frame has been added to the scaled inner
        // minimum. A minimum width of 400 at 192 dpi means 800 pixels plus the borders.
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = { frame.right - frame.left, frame.bottom - frame.top };
        return 0;
    }
    case WM_DPICHANGED: {
        // Another monitor: the size Windows suggests keeps the logical size.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
            suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The high word of wparam is the new DPI. The window gets the new icons before the old
        // ones are destroyed, so it never holds a dead handle; if loading fails, the old icons
        // stay.
        if (auto icons = win32::application_icons(HIWORD(wparam))) {
            SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons->big));
            SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons->small));
            DestroyIcon(std::exchange(big_icon, icons->big));
            DestroyIcon(std::exchange(small_icon, icons->small));
        }
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT client {};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, background_brush);
        // Non-zero tells Windows that the background is done.
        return 1;
    }
    case WM_SIZE:
        fit_web_view();
        return 0;
    case WM_MOVE:
    case WM_MOVING:
        if (controller)
            controller->NotifyParentWindowPositionChanged();
        break;
    case WM_SETFOCUS:
        // Passes the keyboard focus on to the page; otherwise keys would end at the host window.
        if (controller)
            controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        return 0;
    case WM_SETTINGCHANGE:
        // lparam may be null for other settings, and a view must not be built from a null pointer.
        if (lparam && std::wstring_view(reinterpret_cast<const wchar_t*>(lparam)) == L"ImmersiveColorSet")
            follow_system_theme();
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The session ends as the window would close: the store is written.
        if (wparam)
            loop.end_session();
        return 0;
    case WM_CLOSE:
        // Sends WM_DESTROY before it returns, so the handle member is null afterwards.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        if (controller)
            controller->Close();
        // Later messages such as WM_NCDESTROY now go to the default handling, and the null handle
        // keeps the destructor from destroying the window twice.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window = nullptr;
        loop.quit();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

Window::Window(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend))
{
}

Window::~Window() = default;

void Window::present()
{
    if (!m_backend->window)
        return;
    // Coming to the foreground does not restore a minimised window, so that is done first.
    if (IsIconic(m_backend->window))
        ShowWindow(m_backend->window, SW_RESTORE);
    SetForegroundWindow(m_backend->window);
}

Result<std::unique_ptr<Window>> Window::create(EventLoop& loop, const WindowSettings& window_settings, WebViewSettings web_view_settings)
{
    auto runtime = win32::web_view_runtime();
    if (!runtime)
        return Error { runtime.error() };
    auto backend = std::make_unique<Backend>(loop, std::move(web_view_settings), std::move(*runtime));
    if (auto created = backend->create_window(window_settings); !created)
        return Error { created.error() };
    // Shown and painted before the web view is made, so its background colour fills the wait. If
    // the web view fails, the backend's destructor takes the window down again.
    ShowWindow(backend->window, SW_SHOWNORMAL);
    UpdateWindow(backend->window);
    if (auto created = backend->create_web_view(); !created)
        return Error { created.error() };
    SetForegroundWindow(backend->window);
    return std::unique_ptr<Window>(new Window(std::move(backend)));
}

} // namespace quillorn::platform
