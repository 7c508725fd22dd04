#include "window.h"

#include "external_launch.h"
#include "external_launch_gtk.h"
#include "navigation_policy.h"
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

// The isolated world of the host channel and the message handler inside it. Page scripts
// live in the main world and cannot see either.
constexpr char host_channel_world[] = "quillorn-host-channel";
constexpr char host_channel_handler[] = "quillornHost";

// Placed in front of the application's bridge script. It stamps the calling document's
// origin itself, so a page cannot claim another one.
constexpr char host_channel_transport[] = R"JS(
const postToHost = (message) => window.webkit.messageHandlers.quillornHost.postMessage({
  origin: window.location.origin,
  message: String(message),
});
)JS";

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
    GObjectPointer<WebKitSettings> web_settings;
    GObjectPointer<WebKitWebsitePolicies> website_policies;
    gint64 last_crash_recovery { 0 };
    ExternalLaunchGate launch_gate;

    Backend(EventLoop& event_loop, WebViewSettings web_view_settings)
        : loop(event_loop)
        , settings(std::move(web_view_settings))
    {
    }

    ~Backend()
    {
        if (window) {
            g_signal_handlers_disconnect_by_data(window, this);
            gtk_widget_destroy(window);
        }
    }

    Result<bool> create_window(const WindowSettings& window_settings)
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

        g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, Backend* self) {
            self->window = nullptr;
            self->web_view = nullptr;
            self->loop.quit();
        }), this);
        return true;
    }

    Result<bool> create_context()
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
        return true;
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
        if (settings.host_channel) {
            std::string source = std::string("(() => {") + host_channel_transport + settings.host_channel->bridge_script + "\n})();";
            WebKitUserScript* script = webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, host_channel_world, allow_list, nullptr);
            webkit_user_content_manager_add_script(content_manager.get(), script);
            webkit_user_script_unref(script);
            webkit_user_content_manager_register_script_message_handler_with_reply(content_manager.get(), host_channel_handler, host_channel_world);
            g_signal_connect(content_manager.get(), (std::string("script-message-with-reply-received::") + host_channel_handler).c_str(),
                G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, Backend* self) -> gboolean {
                    self->answer_host_call(value, reply);
                    return TRUE;
                }),
                this);
        }
    }

    void answer_host_call(JSCValue* value, WebKitScriptMessageReply* reply)
    {
        HostCall call;
        if (jsc_value_is_object(value)) {
            GObjectPointer<JSCValue> origin { jsc_value_object_get_property(value, "origin") };
            GObjectPointer<JSCValue> message { jsc_value_object_get_property(value, "message") };
            if (jsc_value_is_string(origin.get()) && jsc_value_is_string(message.get())) {
                char* origin_text = jsc_value_to_string(origin.get());
                char* message_text = jsc_value_to_string(message.get());
                call = { origin_text, message_text };
                g_free(origin_text);
                g_free(message_text);
            }
        }
        auto answer = settings.host_channel->handle_call(call);
        if (!answer) {
            webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
            return;
        }
        GObjectPointer<JSCValue> text { jsc_value_new_string(jsc_value_get_context(value), answer->c_str()) };
        webkit_script_message_reply_return_value(reply, text.get());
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

        // Files dropped on the window belong to the host, not to the page.
        gtk_drag_dest_unset(GTK_WIDGET(web_view));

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
        // WebDriver closes its windows through the view.
        g_signal_connect(web_view, "close", G_CALLBACK(+[](WebKitWebView*, Backend* self) {
            if (self->window)
                gtk_widget_destroy(self->window);
        }), this);

        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
        gtk_widget_show(GTK_WIDGET(web_view));
        gtk_widget_grab_focus(GTK_WIDGET(web_view));
        webkit_web_view_load_uri(web_view, settings.first_address.c_str());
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
        Frame frame = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ? frame_of(address) : Frame::Main;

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
                gtk::launch_default_program(address, settings.launch_file_creation_mask);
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
    static Frame frame_of(const char* address)
    {
        return g_ascii_strncasecmp(address, "blob:", 5) == 0 ? Frame::Nested : Frame::Main;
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
    if (auto created = backend->create_window(window_settings); !created)
        return Error { created.error() };
    if (auto created = backend->create_context(); !created)
        return Error { created.error() };
    backend->create_page_configuration();
    backend->install_web_view(Backend::Controlled::ByUser);

    gtk_widget_show(backend->window);
    gtk_window_present(GTK_WINDOW(backend->window));
    return std::unique_ptr<Window>(new Window(std::move(backend)));
}

} // namespace quillorn::platform
