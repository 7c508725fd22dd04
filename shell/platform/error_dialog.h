#pragma once

// A plain error message for the desktop user, for a failure that ends the program before
// its window can say anything: a modal dialog with a title, the message, an error icon
// and one OK button. Each backend implements it in a file of its own
// (error_dialog_gtk.cpp: a GTK message dialog; on Windows a message box or task dialog).

#include <string_view>

namespace quillorn::platform {

// Shows the dialog and returns true once the user has closed it. Returns false at once,
// showing nothing, where there is no display to show it on. Call it from the start-up
// thread only: it may be the program's first use of the toolkit.
bool show_error_dialog(std::string_view title, std::string_view message);

} // namespace quillorn::platform
