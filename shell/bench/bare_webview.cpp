// The platform floor for the start-up measurement: a bare WebKitGTK window of the app's
// size showing a small static page, with nothing of the app's own.

#include "startup_probe.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr char static_page[] = R"HTML(<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>Bare</title>
<style>body { margin: 0; font-family: system-ui, sans-serif; }</style></head>
<body><div id="root"></div>
<script>document.getElementById('root').innerHTML = '<h1>Student Portal</h1>';</script>
</body></html>)HTML";

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* probe = webkit_user_script_new(quillorn::bench::startup_probe_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, probe);
    webkit_user_script_unref(probe);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "user-content-manager", content, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_html(view, static_page, "http://bare.localhost/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
