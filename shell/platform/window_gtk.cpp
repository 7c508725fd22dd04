#include "window.h"

#include "context_menu_gtk.h"
#include "external_launch.h"
#include "external_launch_gtk.h"
#include "navigation_policy.h"
#include "host_channel_gtk.h"
#include "pdf_viewer_gtk.h"
#include "private_origin_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>
#include <vector>

namespace quillorn::platform {

#if QUILLORN_AUTOMATION
bool automation_built_in() { return true; }
#else
bool automation_built_in() { return false; }
#endif

namespace {

template<typename T>
struct GObjectDeleter {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template<typename T>
using GObjectPointer = std::unique_ptr<T, GObjectDeleter<T>>;

std::string take_error(GError* error)
{
    std::string message = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return message;
}

Result<GList*> decode_icons(std::span<const IconImage> icons)
{
    GList* pixbufs = nullptr;
    for (const auto& icon : icons) {
        GObjectPointer<GdkPixbufLoader> loader { gdk_pixbuf_loader_new_with_type("png", nullptr) };
        GError* error = nullptr;
        if (!gdk_pixbuf_loader_write(loader.get(), icon.png.data(), icon.png.size(), &error) || !gdk_pixbuf_loader_close(loader.get(), &error)) {
            g_list_free_full(pixbufs, g_object_unref);
            return Error { "the window icon of " + std::to_string(icon.size) + " pixels cannot be decoded: " + take_error(error) };
        }
        pixbufs = g_list_append(pixbufs, g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader.get())));
    }
    return pixbufs;
}

} // namespace

struct Window::Backend {
    EventLoop& loop;
    WebViewSettings settings;
    GtkWidget* window { nullptr };
    WebKitWebView* web_view { nullptr };
    GObjectPointer<WebKitWebContext> context;
    GObjectPointer<WebKitUserContentManager> content_manager;
    WebKitUserScript* host_state_script { nullptr };
    GObjectPointer<WebKitSettings> web_settings;
    GObjectPointer<WebKitWebsitePolicies> website_policies;
    gint64 last_crash_recovery { 0 };
    GdkRGBA background {};
    bool has_background { false };
    ExternalLaunchGate launch_gate;

    Backend(EventLoop& event_loop, WebViewSettings web_view_settings)
        : loop(event_loop)
        , settings(std::move(web_view_settings))
    {
    }

    ~Backend()
    {
        if (host_state_script)
            webkit_user_script_unref(host_state_script);
        if (window) {
            g_signal_handlers_disconnect_by_data(window, this);
            gtk_widget_destroy(window);
        } else if (web_view) {
            // A view made before its window could be: nothing else holds it.
            gtk_widget_destroy(GTK_WIDGET(g_object_ref_sink(web_view)));
            g_object_unref(web_view);
        }
    }

    Result<void> create_window(const WindowSettings& window_settings)
    {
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
        g_list_free_full(*icons, g_object_unref);
        if (has_background) {
            GObjectPointer<GtkCssProvider> provider { gtk_css_provider_new() };
            std::string css = "window { background-color: " + window_settings.background_colour + "; }";
            if (gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr))
                gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        }

        g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, Backend* self) {
            self->window = nullptr;
            self->web_view = nullptr;
            self->loop.quit();
        }), this);
        return {};
    }

    // Until the page's first frame the window shows its own background (the theme's grey)
    // and the web view its own (white); both take the page's colour instead.
    void choose_background(const std::string& colour)
    {
        has_background = !colour.empty() && gdk_rgba_parse(&background, colour.c_str());
    }

    Result<void> create_context()
    {
        std::string data = settings.data_directory.string();
        std::string cache = settings.cache_directory.string();
        GObjectPointer<WebKitWebsiteDataManager> data_manager { webkit_website_data_manager_new(
            "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr) };
        context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
        // Lesson markup comes from a server: its web process gets no more of the system
        // than it needs.
        webkit_web_context_set_sandbox_enabled(context.get(), TRUE);

        gtk::register_private_origin(context.get(), settings.private_origin);

        if (settings.trusted_certificate) {
            GError* error = nullptr;
            GObjectPointer<GTlsCertificate> certificate { g_tls_certificate_new_from_pem(settings.trusted_certificate->pem.c_str(), -1, &error) };
            if (!certificate)
                return Error { "the trusted certificate for " + settings.trusted_certificate->host + " cannot be loaded: " + take_error(error) };
            webkit_web_context_allow_tls_certificate_for_host(context.get(), certificate.get(), settings.trusted_certificate->host.c_str());
        }

        // The portal has nothing to download, and a page's download would write a file of
        // its choosing into the student's home folder.
        g_signal_connect(context.get(), "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
            webkit_download_cancel(download);
            std::cerr << "quillorn: a download a page started was cancelled\n";
        }), nullptr);

#if QUILLORN_AUTOMATION
        // Compiled into the WebDriver test build only: the release binary has no way to be
        // driven, whatever its environment says.
        {
            webkit_web_context_set_automation_allowed(context.get(), TRUE);
            g_signal_connect(context.get(), "automation-started", G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, Backend* self) {
                WebKitApplicationInfo* info = webkit_application_info_new();
                webkit_application_info_set_name(info, self->settings.application.name.c_str());
                webkit_application_info_set_version(info, self->settings.application.major, self->settings.application.minor, self->settings.application.micro);
                webkit_automation_session_set_application_info(session, info);
                webkit_application_info_unref(info);
                g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, Backend* backend) -> WebKitWebView* {
                    backend->install_web_view(Controlled::ByAutomation);
                    return backend->web_view;
                }), self);
            }), this);
        }
#endif
        return {};
    }

    void create_page_configuration()
    {
        web_settings.reset(webkit_settings_new());
        webkit_settings_set_enable_javascript(web_settings.get(), TRUE);
        webkit_settings_set_javascript_can_open_windows_automatically(web_settings.get(), FALSE);
        webkit_settings_set_media_playback_requires_user_gesture(web_settings.get(), FALSE);
        webkit_settings_set_enable_developer_extras(web_settings.get(), automation_built_in());
        webkit_settings_set_enable_write_console_messages_to_stdout(web_settings.get(), settings.console_messages == ConsoleMessages::ToStandardError);
        // navigator.storage (persistence and quota estimates) is off unless asked for.
        WebKitFeatureList* features = webkit_settings_get_all_features();
        for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
            WebKitFeature* feature = webkit_feature_list_get(features, i);
            std::string_view identifier = webkit_feature_get_identifier(feature);
            if (identifier == "StorageAPI" || identifier == "StorageAPIEstimate")
                webkit_settings_set_feature_enabled(web_settings.get(), feature, TRUE);
        }
        webkit_feature_list_unref(features);

        website_policies.reset(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));

        content_manager.reset(webkit_user_content_manager_new());
        std::string own_pages = settings.private_origin.origin + "/*";
        const char* allow_list[] = { own_pages.c_str(), nullptr };
        for (const auto& source : settings.document_start_scripts) {
            WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
            webkit_user_content_manager_add_script(content_manager.get(), script);
            webkit_user_script_unref(script);
        }
        if (!settings.own_pages_style_sheet.empty()) {
            WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(settings.own_pages_style_sheet.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_STYLE_LEVEL_USER, allow_list, nullptr);
            webkit_user_content_manager_add_style_sheet(content_manager.get(), sheet);
            webkit_user_style_sheet_unref(sheet);
        }
        if (settings.host_channel)
            gtk::install_host_channel(content_manager.get(), *settings.host_channel, allow_list);
        gtk::restrict_built_in_pdf_viewer(content_manager.get());
    }

    enum class Controlled { ByUser, ByAutomation };

    // Puts a new web view into the window, replacing any earlier one. A WebDriver session
    // needs a view created for it, so in test builds the session's view takes the place
    // of the first one; both are made here so they can never differ in their settings.
    void install_web_view([[maybe_unused]] Controlled controlled)
    {
        if (web_view)
            gtk_container_remove(GTK_CONTAINER(window), GTK_WIDGET(web_view));

        web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
            "web-context", context.get(),
            "settings", web_settings.get(),
            "user-content-manager", content_manager.get(),
            "website-policies", website_policies.get(),
#if QUILLORN_AUTOMATION
            "is-controlled-by-automation", controlled == Controlled::ByAutomation,
#endif
            nullptr));

        if (has_background)
            webkit_web_view_set_background_color(web_view, &background);

        // Files dropped on the window belong to the host, not to the page.
        gtk_drag_dest_unset(GTK_WIDGET(web_view));
        // A desktop app shows no browser menu: only the editing items stay.
        gtk::restrict_context_menu(web_view);

        g_signal_connect(web_view, "decide-policy", G_CALLBACK(+[](WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, Backend* self) -> gboolean {
            return self->decide_policy(view, decision, type);
        }), this);
        g_signal_connect(web_view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, Backend* self) {
            self->return_to_portal_if_carried_away(view, event);
        }), this);
        // The page keeps its size: no key, wheel or gesture may zoom it.
        g_signal_connect(web_view, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
            if (webkit_web_view_get_zoom_level(view) != 1.0)
                webkit_web_view_set_zoom_level(view, 1.0);
        }), nullptr);
        g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(+[](WebKitWebView* view, WebKitWebProcessTerminationReason reason, Backend* self) {
            self->recover_from_crash(view, reason);
        }), this);
        // A new document: whatever the old one held in the host is gone with it.
        g_signal_connect(web_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, Backend* self) {
            if (event == WEBKIT_LOAD_COMMITTED && self->settings.host_channel && self->settings.host_channel->page_replaced)
                self->settings.host_channel->page_replaced();
        }), this);
        // WebDriver closes its windows through the view.
        g_signal_connect(web_view, "close", G_CALLBACK(+[](WebKitWebView*, Backend* self) {
            if (self->window)
                gtk_widget_destroy(self->window);
        }), this);

        webkit_web_view_load_uri(web_view, settings.first_address.c_str());
        if (window)
            put_web_view_in_window();
    }

    void put_web_view_in_window()
    {
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
        gtk_widget_show(GTK_WIDGET(web_view));
        gtk_widget_grab_focus(GTK_WIDGET(web_view));
    }

    // A crashed page would leave a blank window with no way back, so it starts afresh;
    // but a page that crashes again at once would only crash in a loop.
    void recover_from_crash(WebKitWebView* view, WebKitWebProcessTerminationReason reason)
    {
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API)
            return;
        gint64 now = g_get_monotonic_time();
        bool crashed_just_now = last_crash_recovery != 0 && now - last_crash_recovery < 10 * G_USEC_PER_SEC;
        last_crash_recovery = now;
        if (crashed_just_now) {
            std::cerr << "quillorn: the page's process ended twice within 10 seconds; not reloading it again\n";
            return;
        }
        std::cerr << "quillorn: the page's process ended unexpectedly; reloading the page\n";
        webkit_web_view_reload(view);
    }

    gboolean decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string& origin = settings.private_origin.origin;
        Frame frame = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? frame_of(address, webkit_navigation_action_get_navigation_type(action)) : Frame::Main;

        switch (decide_navigation(address, origin, frame)) {
        case NavigationDecision::Allow:
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            // There is only one window: a page of ours asked for in a new one opens here.
            webkit_policy_decision_ignore(decision);
            webkit_web_view_load_uri(view, address);
            return TRUE;
        case NavigationDecision::LoadOwnSpelling:
            webkit_policy_decision_ignore(decision);
            if (frame == Frame::Main)
                webkit_web_view_load_uri(view, own_spelling(address, origin).c_str());
            return TRUE;
        case NavigationDecision::OpenInBrowser: {
            webkit_policy_decision_ignore(decision);
            auto gesture = webkit_navigation_action_is_user_gesture(action) ? UserGesture::Present : UserGesture::Absent;
            auto verdict = launch_gate.consider(address, gesture, ExternalLaunchGate::Clock::now());
            if (verdict == LaunchVerdict::Launch)
                gtk::launch_default_program(address, settings.launch_file_creation_mask, settings.environment_not_inherited);
            else
                std::cerr << "quillorn: a page asked to open an address outside the app; refused: " << describe(verdict) << "\n";
            return TRUE;
        }
        case NavigationDecision::Refuse:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }

    // A navigation action does not say which frame it is for. The portal's nested frames
    // (the inline PDF viewer) need its blob: addresses, so those pass here as if nested
    // and the main frame's answer is refused in decide_response, where WebKit does tell
    // the main frame apart. about:blank and about:srcdoc get no response to refuse, and
    // the portal never loads them into a frame: they are refused here, in every frame.
    // A form posted to a blob: address is committed without a response check, and the
    // portal never submits forms to one: it is refused here too, whatever the frame.
    static Frame frame_of(const char* address, WebKitNavigationType navigation)
    {
        bool from_form = navigation == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED || navigation == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED;
        return g_ascii_strncasecmp(address, "blob:", 5) == 0 && !from_form ? Frame::Nested : Frame::Main;
    }

    gboolean decide_response(WebKitResponsePolicyDecision* decision)
    {
        if (!webkit_response_policy_decision_is_main_frame_main_resource(decision))
            return FALSE;
        const char* address = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
        if (decide_navigation(address, settings.private_origin.origin, Frame::Main) == NavigationDecision::Allow)
            return FALSE;
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }

    // Documents that load without a response of their own (about:blank, about:srcdoc)
    // pass decide_response by. Should one replace the portal, the portal comes back.
    void return_to_portal_if_carried_away(WebKitWebView* view, WebKitLoadEvent event)
    {
        if (event != WEBKIT_LOAD_COMMITTED)
            return;
        const char* address = webkit_web_view_get_uri(view);
        if (!address || decide_navigation(address, settings.private_origin.origin, Frame::Main) == NavigationDecision::Allow)
            return;
        std::cerr << "quillorn: the window was carried away from the portal; loading the portal again\n";
        if (webkit_web_view_can_go_back(view))
            webkit_web_view_go_back(view);
        else
            webkit_web_view_load_uri(view, settings.first_address.c_str());
    }

    static const char* describe(LaunchVerdict verdict)
    {
        switch (verdict) {
        case LaunchVerdict::Launch: return "allowed";
        case LaunchVerdict::NoUserGesture: return "the page asked without a click or key press";
        case LaunchVerdict::SchemeNotAllowed: return "only web and mail addresses are opened";
        case LaunchVerdict::UserInformation: return "the address names a user before its host";
        case LaunchVerdict::MailHeaderRefused: return "the mail address asks for more than recipients, subject and text";
        case LaunchVerdict::TooSoon: return "less than a second after the last one";
        }
        return "refused";
    }
};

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
    return std::unique_ptr<Window>(new Window(std::move(backend)));
}

std::string web_view_version()
{
    return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "."
        + std::to_string(webkit_get_micro_version());
}

// What the host services read of the window. All on the event loop's thread.
namespace {

Monitor describe_monitor(GdkMonitor* monitor)
{
    GdkRectangle geometry {};
    GdkRectangle work_area {};
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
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
    GdkMonitor* monitor = gdk_window ? gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window) : nullptr;
    if (!monitor)
        return std::nullopt;
    return describe_monitor(monitor);
}

std::optional<Monitor> Window::primary_monitor() const
{
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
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
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        all.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
    return all;
}

Point Window::cursor_position() const
{
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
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
    bool dark = prefer_dark || (theme_name && g_str_has_suffix(theme_name, "-dark"));
    g_free(theme_name);
    return dark ? Theme::Dark : Theme::Light;
}

WindowFlags Window::flags() const
{
    GtkWidget* widget = m_backend->window;
    if (!widget)
        return {};
    GtkWindow* window = GTK_WINDOW(widget);
    GdkWindowState state = window_state(widget);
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
    if (gtk_window_is_maximized(GTK_WINDOW(m_backend->window)))
        gtk_window_unmaximize(GTK_WINDOW(m_backend->window));
    else
        gtk_window_maximize(GTK_WINDOW(m_backend->window));
}

Point Window::web_view_position() const
{
    if (!m_backend->web_view)
        return {};
    GtkAllocation allocation {};
    gtk_widget_get_allocation(GTK_WIDGET(m_backend->web_view), &allocation);
    return { allocation.x, allocation.y };
}

Size Window::web_view_size() const
{
    if (!m_backend->web_view)
        return {};
    GtkAllocation allocation {};
    gtk_widget_get_allocation(GTK_WIDGET(m_backend->web_view), &allocation);
    return { allocation.width, allocation.height };
}

Result<void> Window::toggle_developer_tools()
{
    if (!automation_built_in() || !m_backend->web_view)
        return Error { "the developer tools are not available in this build" };
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(m_backend->web_view);
    if (webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
    return {};
}

void Window::post_to_page(std::string_view message)
{
    if (m_backend->web_view)
        gtk::post_to_host_channel(m_backend->web_view, message);
}

void Window::set_host_state_script(std::string_view source)
{
    Backend& backend = *m_backend;
    if (backend.host_state_script) {
        webkit_user_content_manager_remove_script(backend.content_manager.get(), backend.host_state_script);
        webkit_user_script_unref(backend.host_state_script);
        backend.host_state_script = nullptr;
    }
    std::string own_pages = backend.settings.private_origin.origin + "/*";
    const char* allow_list[] = { own_pages.c_str(), nullptr };
    std::string text(source);
    backend.host_state_script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(backend.content_manager.get(), backend.host_state_script);
}

} // namespace quillorn::platform
