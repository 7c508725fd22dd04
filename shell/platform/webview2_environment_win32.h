#pragma once

// The two ways the WebView2 backend reaches outside the process: the one factory it makes
// the web view's environment with (the loader's CreateCoreWebView2EnvironmentWithOptions),
// and the system's browser or mail program. Tests put stand-ins in their place.

#include "result.h"

#include <functional>
#include <string_view>

#include <windows.h>

#include <WebView2.h>

namespace quillorn::platform::win32 {

using EnvironmentFactory = std::function<HRESULT(PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*)>;
using ExternalLauncher = std::function<Result<void>(std::string_view address)>;

struct WebViewRuntime {
    EnvironmentFactory create_environment;
    ExternalLauncher open_externally;
};

// The loader beside the executable and the shell's "open" verb, unless a test put its own.
[[nodiscard]] Result<WebViewRuntime> web_view_runtime();
void use_web_view_runtime(WebViewRuntime);

// The oldest runtime build whose interfaces the backend needs (ICoreWebView2Settings7,
// for the PDF viewer's toolbar, came last: SDK 1.0.1264.42).
inline constexpr std::string_view oldest_runtime_build = "1264";

} // namespace quillorn::platform::win32
