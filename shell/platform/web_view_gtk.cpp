#include "window_backend_gtk.h"

#include "context_menu_gtk.h"
#include "host_channel_gtk.h"
#include "pdf_viewer_gtk.h"
#include "private_origin_gtk.h"

#include <iostream>

namespace quillorn::platform {

using gtk::GObjectPointer;

namespace {
// The share of the volume one origin may fill, as the engine's own browsers allow.
constexpr double origin_storage_ratio = 0.6;
}

std::string web_view_version()
{
    return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "."
        + std::to_string(webkit_get_micro_version());
}

Result<void> Window::Backend::create_context()
{
    std::string data = settings.data_directory.string();
    std::string cache = settings.cache_directory.string();
    // The engine's default of 1 GiB per origin cannot hold a course with a few large videos
    // (each media file is kept twice); an offline study app may use what a browser may.
    GObjectPointer<WebKitWebsiteDataManager> data_manager { webkit_website_data_manager_new("base-data-directory", data.c_str(),
        "base-cache-directory", cache.c_str(), "origin-storage-ratio", origin_storage_ratio, nullptr) };
    context.reset(webkit_web_context_new_with_website_data_manager(data_manager.get()));
    // Lesson markup comes from a server: its web process gets no more of the system
    // than it needs.
    webkit_web_context_set_sandbox_enabled(context.get(), TRUE);

    gtk::register_private_origin(context.get(), settings.private_origin);

    if (settings.trusted_certificate) {
        GError* error = nullptr;
        GObjectPointer<GTlsCertificate> certificate { g_tls_certificate_new_from_pem(settings.trusted_certificate->pem.c_str(), -1, &error) };
        if (!certificate)
            return Error { "the trusted certificate for " + settings.trusted_certificate->host + " cannot be loaded: " + gtk::take_error(error) };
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

void Window::Backend::create_page_configuration()
{
    web_settings.reset(webkit_settings_new());
    webkit_settings_set_enable_javascript(web_settings.get(), TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(web_settings.get(), FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(web_settings.get(), FALSE);
    webkit_settings_set_enable_developer_extras(web_settings.get(), automation_built_in());
    // A page kept for going back keeps its unfinished database transactions, and this web view
    // then holds every later write to the database behind them for good. The portal is one
    // page: its rare whole-page loads ("/login") must end the old page, as a reload does.
    webkit_settings_set_enable_page_cache(web_settings.get(), FALSE);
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
    const char* allow_list[] = { own_pages_pattern.c_str(), nullptr };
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

// Puts a new web view into the window, replacing any earlier one. A WebDriver session
// needs a view created for it, so in test builds the session's view takes the place
// of the first one; both are made here so they can never differ in their settings.
void Window::Backend::install_web_view([[maybe_unused]] Controlled controlled)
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
    watch_navigation();
    // The page keeps its size: no key, wheel or gesture may zoom it.
    g_signal_connect(web_view, "notify::zoom-level", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
        if (webkit_web_view_get_zoom_level(view) != 1.0)
            webkit_web_view_set_zoom_level(view, 1.0);
    }), nullptr);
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

void Window::Backend::put_web_view_in_window()
{
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view));
    gtk_widget_show(GTK_WIDGET(web_view));
    gtk_widget_grab_focus(GTK_WIDGET(web_view));
}

void Window::Backend::replace_host_state_script(std::string_view source)
{
    if (host_state_script) {
        webkit_user_content_manager_remove_script(content_manager.get(), host_state_script);
        webkit_user_script_unref(host_state_script);
        host_state_script = nullptr;
    }
    const char* allow_list[] = { own_pages_pattern.c_str(), nullptr };
    std::string text(source);
    host_state_script = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content_manager.get(), host_state_script);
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
    m_backend->replace_host_state_script(source);
}

} // namespace quillorn::platform
