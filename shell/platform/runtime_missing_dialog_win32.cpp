/*
 * Shows a modal task dialog and stays in it until it is closed. While it is open, Windows calls
 * on_notification, which hands a clicked link to the default program.
 */
#include "runtime_missing_dialog_win32.h"

#include "external_launch_win32.h"
#include "win32_text.h"

#include <windows.h>

#include <commctrl.h>
#include <iostream>

namespace quillorn::platform::win32 {

namespace {

constexpr wchar_t text[] = L"Could not find the WebView2 Runtime.\n\n"
                           L"Make sure it is installed. You can download it from "
                           L"<a href=\"https://developer.microsoft.com/microsoft-edge/webview2/\">"
                           L"https://developer.microsoft.com/microsoft-edge/webview2/</a>\n\n"
                           L"You may have it installed on another user account, but it is not available for this one.";

HRESULT CALLBACK on_notification(HWND, UINT notification, WPARAM, LPARAM detail, LONG_PTR)
{
    if (notification == TDN_HYPERLINK_CLICKED) {
        // The link's own address, whatever the text shows.
        auto opened = open_in_default_program(quillorn::win32::narrow(reinterpret_cast<const wchar_t*>(detail)));
        if (!opened)
            std::cerr << "quillorn: " << opened.error() << "\n";
    }
    // For a button click S_OK lets the dialog close; S_FALSE would keep it open.
    return S_OK;
}

} // namespace

void show_runtime_missing_dialog()
{
    TASKDIALOGCONFIG config {};
    config.cbSize = sizeof config;
    // Without TDF_ENABLE_HYPERLINKS the anchor in the text would show as plain markup and send no
    // click. TDF_ALLOW_DIALOG_CANCELLATION lets Escape and Alt+F4 close the dialog too.
    config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = L"Error";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = text;
    config.pfCallback = on_notification;
    TaskDialogIndirect(&config, nullptr, nullptr, nullptr);
}

} // namespace quillorn::platform::win32
