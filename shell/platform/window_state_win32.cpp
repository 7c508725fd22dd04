/*
 * Asks Windows for the window's state afresh on each call, so nothing here is cached or can go
 * stale. The handle and the DPI come from m_backend, and the handle is null once the window has
 * been destroyed; questions about the window then get empty, zero or default answers instead of an
 * error. Monitor queries all end in describe_monitor, which turns a handle into a Monitor or into
 * nothing. Only toggle_maximized changes anything.
 */
#include "window_backend_win32.h"

#include "win32_text.h"

#include <vector>

namespace quillorn::platform {

// What the host services read of the window, in logical pixels. All on the event loop's
// thread.
namespace {

// MulDiv multiplies in 64 bits and rounds to the nearest whole number: 1500 pixels at 144 dpi give
// 1500 * 96 / 144 = 1000. The dpi must not be zero, which Backend::dpi() ensures.
int logical(int pixels, UINT dpi)
{
    return MulDiv(pixels, USER_DEFAULT_SCREEN_DPI, dpi);
}

std::optional<Monitor> describe_monitor(HMONITOR handle)
{
    MONITORINFOEXW info {};
    // The size tells Windows that this is the longer structure with szDevice, so it must be set
    // before the call.
    info.cbSize = sizeof info;
    if (!handle || !GetMonitorInfoW(handle, &info))
        return std::nullopt;
    UINT dpi_x = USER_DEFAULT_SCREEN_DPI;
    UINT dpi_y = USER_DEFAULT_SCREEN_DPI;
    // GetDpiForMonitor lives in shcore; the window's own DPI serves for its monitor.
    (void)dpi_y;
    HDC screen = GetDC(nullptr);
    dpi_x = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    const RECT& whole = info.rcMonitor;
    const RECT& work = info.rcWork;
    return Monitor {
        quillorn::win32::narrow(info.szDevice),
        { whole.left, whole.top },
        { whole.right - whole.left, whole.bottom - whole.top },
        { work.left, work.top },
        { work.right - work.left, work.bottom - work.top },
        static_cast<double>(dpi_x) / USER_DEFAULT_SCREEN_DPI,
    };
}

// All zeros without a window, so outer_position and outer_size then report zero as well.
RECT window_rectangle(HWND window)
{
    RECT rectangle {};
    if (window)
        GetWindowRect(window, &rectangle);
    return rectangle;
}

} // namespace

std::string Window::title() const
{
    if (!m_backend->window)
        return {};
    // One character more than the text, for the terminating null. The second resize cuts the
    // buffer to what was really copied: "Abc" needs a buffer of 4 and ends at length 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_backend->window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(m_backend->window, text.data(), static_cast<int>(text.size()))));
    return quillorn::win32::narrow(text);
}

Point Window::inner_position() const
{
    POINT origin {};
    if (m_backend->window)
        ClientToScreen(m_backend->window, &origin);
    return { origin.x, origin.y };
}

Point Window::outer_position() const
{
    RECT frame = window_rectangle(m_backend->window);
    return { frame.left, frame.top };
}

Size Window::inner_size() const
{
    // A client rectangle starts at 0, 0, so its right and bottom edges are the width and height.
    RECT client {};
    if (m_backend->window)
        GetClientRect(m_backend->window, &client);
    UINT dpi = m_backend->dpi();
    return { logical(client.right, dpi), logical(client.bottom, dpi) };
}

Size Window::outer_size() const
{
    RECT frame = window_rectangle(m_backend->window);
    UINT dpi = m_backend->dpi();
    return { logical(frame.right - frame.left, dpi), logical(frame.bottom - frame.top, dpi) };
}

double Window::scale_factor() const
{
    return static_cast<double>(m_backend->dpi()) / USER_DEFAULT_SCREEN_DPI;
}

std::optional<Monitor> Window::current_monitor() const
{
    if (!m_backend->window)
        return std::nullopt;
    // A window dragged off every screen still gets the nearest monitor.
    return describe_monitor(MonitorFromWindow(m_backend->window, MONITOR_DEFAULTTONEAREST));
}

std::optional<Monitor> Window::primary_monitor() const
{
    return describe_monitor(MonitorFromPoint({ 0, 0 }, MONITOR_DEFAULTTOPRIMARY));
}

std::vector<Monitor> Window::monitors() const
{
    std::vector<Monitor> found;
    // The callback cannot capture, so the vector travels through the LPARAM; the call returns only
    // after the last monitor, while the vector is still alive. Returning TRUE keeps the
    // enumeration going past a monitor that cannot be described.
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR handle, HDC, LPRECT, LPARAM data) -> BOOL {
        if (auto monitor = describe_monitor(handle))
            reinterpret_cast<std::vector<Monitor>*>(data)->push_back(*monitor);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

Point Window::cursor_position() const
{
    POINT cursor {};
    GetCursorPos(&cursor);
    return { cursor.x, cursor.y };
}

Theme Window::theme() const
{
    // Starts as light, so a missing registry value reads as the light theme.
    DWORD light = 1;
    DWORD size = sizeof light;
    RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize", L"AppsUseLightTheme",
        RRF_RT_REG_DWORD, nullptr, &light, &size);
    return light == 0 ? Theme::Dark : Theme::Light;
}

WindowFlags Window::flags() const
{
    HWND window = m_backend->window;
    if (!window)
        return {};
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so it is compared whole; a test for
    // non-zero would call a window with a bare border decorated.
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    return WindowFlags {
        .fullscreen = false,
        .minimized = IsIconic(window) != FALSE,
        .maximized = IsZoomed(window) != FALSE,
        .decorated = (style & WS_CAPTION) == WS_CAPTION,
        .resizable = (style & WS_THICKFRAME) != 0,
        .maximizable = (style & WS_MAXIMIZEBOX) != 0,
        .minimizable = (style & WS_MINIMIZEBOX) != 0,
        .closable = (style & WS_SYSMENU) != 0,
        .visible = IsWindowVisible(window) != FALSE,
        .focused = GetForegroundWindow() == window,
        .enabled = IsWindowEnabled(window) != FALSE,
        .always_on_top = (extended & WS_EX_TOPMOST) != 0,
    };
}

void Window::toggle_maximized()
{
    if (m_backend->window)
        ShowWindow(m_backend->window, IsZoomed(m_backend->window) ? SW_RESTORE : SW_MAXIMIZE);
}

} // namespace quillorn::platform
