/*
 * Builds the GTK window around a web view that is already loading, and takes both down again.
 * Window::create runs the steps in a fixed order: background colour, web context, page
 * configuration, web view, toplevel, then the view goes into the toplevel and the window is shown.
 * A failing step returns its Error and lets the Backend's destructor clean up whatever exists by
 * then. Once the user closes the window, the Backend lives on with null widget pointers, which its
 * users have to test for.
 */
#include "window_backend_gtk.h"

namespace quillorn::platform {

using gtk::GObjectPointer;

#if QUILLORN_AUTOMATION
bool automation_built_in() { return true; }
#else
bool automation_built_in() { return false; }
#endif

namespace {

// The caller owns the list and a reference to each image in it. An empty span gives a null list,
// which is GLib's valid empty list and not a failure.
Result<GList*> decode_icons(std::span<const IconImage> icons)
{
    GList* pixbufs = nullptr;
    for (const auto& icon : icons) {
        GObjectPointer<GdkPixbufLoader> loader { gdk_pixbuf_loader_new_with_type("png", nullptr) };
        GError* error = nullptr;
        // Closing is part of decoding: a PNG that ends too early may pass every write and fail
        // only here.
        if (!gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), &error) || !gdk_pixbuf_loader_close(loader.get(), &error)) {
            g_list_free_full(pixbufs, g_object_unref);
            return Error { "the window icon of " + std::to_string(icon.size) + " pixels cannot be decoded: " + gtk::take_error(error) };
        }
        // The loader owns its pixbuf and goes away at the end of this round, so the list needs a
        // reference of its own.
        pixbufs = g_list_append(pixbufs, g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader.get())));
    }
    return pixbufs;
}

} // namespace

// The argument has been moved from once settings is built, so the later members read the origin
// from settings. This relies on settings being declared before them.
Window::Backend::Backend(EventLoop& event_loop, WebViewSettings web_view_settings)
    : loop(event_loop)
    , settings(std::move(web_view_settings))
    , own_pages_pattern(settings.private_origin.origin + "/*")
    , navigation_guard(settings.private_origin.origin)
{
}

Window::Backend::~Backend()
{
    if (host_state_script)
        webkit_user_script_unref(host_state_script);
    if (window) {
        // Disconnected first, because destroying the window would otherwise run the "destroy"
        // handler below and quit the event loop from a destructor.
        g_signal_handlers_disconnect_by_data(window, this);
        gtk_widget_destroy(window);
    } else if (web_view) {
        // A view made before its window could be: nothing else holds it.
        gtk_widget_destroy(GTK_WIDGET(g_object_ref_sink(web_view)));
        g_object_unref(web_view);
    }
}

Result<void> Window::Backend::create_window(const WindowSettings& window_settings)
{
    // Decoded before any widget is made, so a bad icon leaves window null and the destructor takes
    // its branch for a web view without a window.
    auto icons = decode_icons(window_settings.icons);
    if (!icons)
        return Error { icons.error() };

    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), window_settings.title.c_str());
    gtk_window_set_role(GTK_WINDOW(window), window_settings.label.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), window_settings.inner_size.width, window_settings.inner_size.height);
    GdkGeometry limits {};
    limits.min_width = window_settings.minimum_inner_size.width;
    limits.min_height = window_settings.minimum_inner_size.height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_window_set_icon_list(GTK_WINDOW(window), *icons);
    // GTK keeps its own references to the icons; this drops the list and the ones taken while
    // decoding.
    g_list_free_full(*icons, g_object_unref);
    // choose_background must have run before this. The colour goes into the CSS only if GDK could
    // parse it.
    if (has_background) {
        GObjectPointer<GtkCssProvider> provider { gtk_css_provider_new() };
        std::string css = "window { background-color: " + window_settings.background_colour + "; }";
        if (gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr))
            gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }

    // Destroying the toplevel destroys the web view inside it too, so both pointers are cleared
    // before the loop is told to quit.
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, Backend* self) {
        self->window = nullptr;
        self->web_view = nullptr;
        self->loop.quit();
    }), this);
    return {};
}

// Until the page's first frame the window shows its own background (the theme's grey)
// and the web view its own (white); both take the page's colour instead.
void Window::Backend::choose_background(const std::string& colour)
{
    has_background = !colour.empty() && gdk_rgba_parse(&background, colour.c_str());
}

Window::Window(std::unique_ptr<Backend> backend)
    : m_backend(std::move(backend))
{
}

Window::~Window() = default;

void Window::present()
{
    if (m_backend->window)
        gtk_window_present(GTK_WINDOW(m_backend->window));
}

Result<std::unique_ptr<Window>> Window::create(EventLoop& loop, const WindowSettings& window_settings, WebViewSettings web_view_settings)
{
    auto backend = std::make_unique<Backend>(loop, std::move(web_view_settings));
    backend->choose_background(window_settings.background_colour);
    if (auto created = backend->create_context(); !created)
        return Error { created.error() };
    backend->create_page_configuration();
    // The page starts loading before the window is made: the web process takes far longer
    // to start than the window and its icons, and does so meanwhile.
    backend->install_web_view(Backend::Controlled::ByUser);
    if (auto created = backend->create_window(window_settings); !created)
        return Error { created.error() };
    backend->put_web_view_in_window();

    gtk_widget_show(backend->window);
    gtk_window_present(GTK_WINDOW(backend->window));
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<Window>(new Window(std::move(backend)));
}

} // namespace quillorn::platform
