/*
 * Answers questions about the window, its monitors, the pointer and the theme by asking GTK and
 * GDK afresh on each call; nothing is cached. The window may already be closed, or not yet have a
 * GdkWindow behind it, so the window queries check for both and fall back to zeros, empty values
 * or false flags. Monitors, pointer and theme come from the default display and settings and work
 * without a window.
 */
#include "window_backend_gtk.h"

namespace quillorn::platform {

// What the host services read of the window. All on the event loop's thread.
namespace {

Monitor describe_monitor(GdkMonitor* monitor)
{
    GdkRectangle geometry {};
    GdkRectangle work_area {};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    // The model may be null, which std::string cannot be built from.
    const char* model = gdk_monitor_get_model(monitor);
    return Monitor {
        model ? model : "",
        { geometry.x, geometry.y },
        { geometry.width, geometry.height },
        { work_area.x, work_area.y },
        { work_area.width, work_area.height },
        static_cast<double>(gdk_monitor_get_scale_factor(monitor)),
    };
}

GdkWindowState window_state(GtkWidget* window)
{
    // A widget has a GdkWindow only once it is realized. Before that, the zero state reads as no
    // flag set.
    GdkWindow* gdk_window = window ? gtk_widget_get_window(window) : nullptr;
    return gdk_window ? gdk_window_get_state(gdk_window) : static_cast<GdkWindowState>(0);
}

} // namespace

std::string Window::title() const
{
    const char* title = m_backend->window ? gtk_window_get_title(GTK_WINDOW(m_backend->window)) : nullptr;
    return title ? title : "";
}

Point Window::inner_position() const
{
    GdkWindow* gdk_window = m_backend->window ? gtk_widget_get_window(m_backend->window) : nullptr;
    Point position;
    // GDK gives the origin of the window's content, without the window manager's frame. Without a
    // GdkWindow the point stays at 0, 0.
    if (gdk_window)
        gdk_window_get_origin(gdk_window, &position.x, &position.y);
    return position;
}

Point Window::outer_position() const
{
    GdkWindow* gdk_window = m_backend->window ? gtk_widget_get_window(m_backend->window) : nullptr;
    if (!gdk_window)
        return {};
    GdkRectangle frame {};
    // Frame extents take in the window manager's title bar and borders, which is what sets this
    // apart from inner_position.
    gdk_window_get_frame_extents(gdk_window, &frame);
    return { frame.x, frame.y };
}

Size Window::inner_size() const
{
    Size size;
    if (m_backend->window)
        gtk_window_get_size(GTK_WINDOW(m_backend->window), &size.width, &size.height);
    return size;
}

Size Window::outer_size() const
{
    GdkWindow* gdk_window = m_backend->window ? gtk_widget_get_window(m_backend->window) : nullptr;
    // Without a GdkWindow there is no frame to measure, but GTK may still know the window's size,
    // so that is the nearest answer.
    if (!gdk_window)
        return inner_size();
    GdkRectangle frame {};
    gdk_window_get_frame_extents(gdk_window, &frame);
    return { frame.width, frame.height };
}

double Window::scale_factor() const
{
    return m_backend->window ? gtk_widget_get_scale_factor(m_backend->window) : 1.0;
}

std::optional<Monitor> Window::current_monitor() const
{
    GdkWindow* gdk_window = m_backend->window ? gtk_widget_get_window(m_backend->window) : nullptr;
    // For a window that spans several monitors, GDK picks the one showing the largest part of it.
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window) : nullptr;
    if (!monitor)
        return std::nullopt;
    return describe_monitor(monitor);
}

std::optional<Monitor> Window::primary_monitor() const
{
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    // A display need not name a primary monitor. The first one then stands in, and the result is
    // empty only when there is no monitor at all.
    if (!monitor)
        monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (!monitor)
        return std::nullopt;
    return describe_monitor(monitor);
}

std::vector<Monitor> Window::monitors() const
{
    GdkDisplay* display = gdk_display_get_default();
    std::vector<Monitor> all;
    // GDK keeps ownership of the monitors it returns, so there is nothing to release here.
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        all.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
    return all;
}

Point Window::cursor_position() const
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    // A seat may have no pointer, for example with only a keyboard attached; the position is then
    // 0, 0.
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    Point position;
    if (pointer)
        gdk_device_get_position(pointer, nullptr, &position.x, &position.y);
    return position;
}

Theme Window::theme() const
{
    GtkSettings* toolkit = gtk_settings_get_default();
    gboolean prefer_dark = FALSE;
    gchar* theme_name = nullptr;
    g_object_get(toolkit, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &theme_name, nullptr);
    // Either sign is enough: the application's dark preference, or a theme name such as
    // "Adwaita-dark". The suffix match is case-sensitive, and a theme that is dark under another
    // name counts as light.
    bool dark = prefer_dark || (theme_name && g_str_has_suffix(theme_name, "-dark"));
    // g_object_get returned a copy of the name, which belongs to this method.
    g_free(theme_name);
    return dark ? Theme::Dark : Theme::Light;
}

WindowFlags Window::flags() const
{
    GtkWidget* widget = m_backend->window;
    // After closing, every flag is false, including visible and enabled.
    if (!widget)
        return {};
    GtkWindow* window = GTK_WINDOW(widget);
    GdkWindowState state = window_state(widget);
    // GTK has no separate setting for maximizing, so the resizable flag answers for both.
    // Minimizing is likewise inferred, from the window having the normal type hint.
    bool resizable = gtk_window_get_resizable(window);
    return WindowFlags {
        .fullscreen = (state & GDK_WINDOW_STATE_FULLSCREEN) != 0,
        .minimized = (state & GDK_WINDOW_STATE_ICONIFIED) != 0,
        .maximized = gtk_window_is_maximized(window) != 0,
        .decorated = gtk_window_get_decorated(window) != 0,
        .resizable = resizable,
        .maximizable = resizable,
        .minimizable = gtk_window_get_type_hint(window) == GDK_WINDOW_TYPE_HINT_NORMAL,
        .closable = gtk_window_get_deletable(window) != 0,
        .visible = gtk_widget_get_visible(widget) != 0,
        .focused = gtk_window_is_active(window) != 0,
        .enabled = gtk_widget_is_sensitive(widget) != 0,
        .always_on_top = (state & GDK_WINDOW_STATE_ABOVE) != 0,
    };
}

void Window::toggle_maximized()
{
    if (!m_backend->window)
        return;
    // These calls only ask the window manager, which may act later or not at all, so flags() can
    // still report the old state right afterwards.
    if (gtk_window_is_maximized(GTK_WINDOW(m_backend->window)))
        gtk_window_unmaximize(GTK_WINDOW(m_backend->window));
    else
        gtk_window_maximize(GTK_WINDOW(m_backend->window));
}

} // namespace quillorn::platform
