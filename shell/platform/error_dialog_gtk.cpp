#include "error_dialog.h"

#include <gtk/gtk.h>

#include <string>

namespace quillorn::platform {

bool show_error_dialog(std::string_view title, std::string_view message)
{
    // The failure may come before the event loop exists, or be that it could not start.
    if (!gtk_init_check(nullptr, nullptr))
        return false;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", std::string(message).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return true;
}

} // namespace quillorn::platform
