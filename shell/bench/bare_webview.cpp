// The platform floor for the start-up measurement: a WebKitGTK window made with the same
// settings as the app's (sandbox, its own data and cache folders, the storage features,
// the same rasterisation choice) showing a page of the same shape (host document, module
// script and stylesheet from a custom scheme) but with none of the portal's own work. The
// ratio app / bare is then what the portal and the shell themselves cost.

#include "launch_environment.h"
#include "startup_probe.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Both asset links are root-relative, so they resolve to the page's own scheme and host and come
// back to answer() as further requests.
constexpr char host_document[] = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>Bare</title>
<link rel="stylesheet" href="/assets/bare.css">
<script type="module" src="/assets/bare.js"></script></head>
<body><div id="root"></div></body></html>)HTML";

constexpr char stylesheet[] = "body { margin: 0; font-family: system-ui, sans-serif; background: #f9fafb; }\n";

constexpr char module_script[] = "document.getElementById('root').innerHTML = '<h1>Student Portal</h1>';\n";

// Serves the page and its two assets from memory. A path other than those two gets the host
// document, which is how the first request, for "/", is answered.
void answer(WebKitURISchemeRequest* request, gpointer)
{
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    std::string_view body = host_document;
    const char* type = "text/html; charset=utf-8";
    if (path == "/assets/bare.css") {
        body = stylesheet;
        type = "text/css";
    } else if (path == "/assets/bare.js") {
        // A module script runs only if it arrives with a JavaScript content type.
        body = module_script;
        type = "text/javascript";
    }
    // The stream does not copy the bytes, and no free function is given: the bodies are constant
    // arrays that live as long as the program.
    GInputStream* stream = g_memory_input_stream_new_from_data(body.data(), static_cast<gssize>(body.size()), nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
    webkit_uri_scheme_response_set_content_type(response, type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    // The response takes ownership of the headers, so they are not released here, unlike the
    // response and the stream.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// With XDG_DATA_HOME set to /tmp/d, the leaf "cache" gives /tmp/d/bare-webview/cache; with it
// unset, the base is .local/share in the home folder.
std::string folder_under_data_home(const char* leaf)
{
    const char* data_home = std::getenv("XDG_DATA_HOME");
    std::string base = data_home ? data_home : std::string(g_get_home_dir()) + "/.local/share";
    return base + "/bare-webview/" + leaf;
}

} // namespace

// The order matters: the environment is settled before GTK starts, the context is fully set up
// before a view uses it, and the page is loaded last. Requests for it are answered once the main
// loop runs.
int main(int argc, char** argv)
{
    // Same choice as the app makes at start (shell/app/startup.cpp).
    for (const auto& setting : quillorn::settings_for_web_view([](std::string_view name) -> std::optional<std::string> {
             const char* value = std::getenv(std::string(name).c_str());
             // An unset variable is passed on as no value, which keeps it distinct from one set to
             // empty text.
             return value ? std::optional<std::string>(value) : std::nullopt;
         }))
        setenv(setting.name.c_str(), setting.value.c_str(), 1);

    gtk_init(&argc, &argv);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    // Closing the window ends the main loop, and with it the program.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    std::string data = folder_under_data_home("data");
    std::string cache = folder_under_data_home("cache");
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data_manager);
    // The sandbox has to be chosen before the context starts its first web process.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_register_uri_scheme(context, "bare", answer, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // The storage features enabled below are specified for secure contexts, which a custom scheme
    // is not by default.
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

    WebKitSettings* settings = webkit_settings_new();
    // Whatever the page's scripts log to the console comes out on standard output.
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        std::string_view identifier = webkit_feature_get_identifier(feature);
        // Features are matched by identifier while walking the whole list, so one that the
        // installed WebKit lacks is passed over without an error.
        if (identifier == "StorageAPI" || identifier == "StorageAPIEstimate")
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start, the probe is in place before the page's own scripts run. It goes
    // into the top frame alone, and the null lists put no limit on addresses.
    WebKitUserScript* probe = webkit_user_script_new(quillorn::bench::startup_probe_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    // The content manager holds its own reference to the script.
    webkit_user_script_unref(probe);

    // The context and content manager can be given only at construction, so the view is made with
    // g_object_new and its properties.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "bare://bare.localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
