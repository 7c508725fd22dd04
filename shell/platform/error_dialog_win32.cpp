#include "error_dialog.h"

#include "win32_text.h"

#include <windows.h>

namespace quillorn::platform {

// A message box: it needs no window of the program's own, and Windows always has a
// desktop to show it on.
bool show_error_dialog(std::string_view title, std::string_view message)
{
    MessageBoxW(nullptr, win32::wide(message).c_str(), win32::wide(title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
    return true;
}

} // namespace quillorn::platform
