#pragma once

// WebView2Loader.dll, shipped beside the executable and loaded at run time: MinGW cannot
// link the SDK's MSVC static loader, and a DLL missing at run time is an error we can
// report instead of a process that never starts.

#include "result.h"

#include <string>

#include <windows.h>

#include <WebView2.h>

namespace quillorn::platform {

class WebView2Loader {
public:
    using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
        ICoreWebView2EnvironmentOptions*, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
    using GetBrowserVersion = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, LPWSTR* version);

    // Loads the DLL from the executable's own folder, never from the search path.
    [[nodiscard]] static Result<WebView2Loader> load();

    WebView2Loader(WebView2Loader&&) noexcept;
    WebView2Loader& operator=(WebView2Loader&&) = delete;
    ~WebView2Loader();

    // The installed runtime's version ("130.0.2849.80"), or why none can be used.
    [[nodiscard]] Result<std::string> installed_runtime_version() const;

    [[nodiscard]] CreateEnvironment create_environment() const { return m_create_environment; }

private:
    WebView2Loader(HMODULE, CreateEnvironment, GetBrowserVersion);

    HMODULE m_module { nullptr };
    CreateEnvironment m_create_environment { nullptr };
    GetBrowserVersion m_get_browser_version { nullptr };
};

} // namespace quillorn::platform
