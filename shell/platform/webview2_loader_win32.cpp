/*
 * Opens the WebView2 loader DLL by full path at run time and looks up the two functions the
 * backend needs from it. load() finds the executable's folder, loads the DLL there and returns an
 * object that owns the module together with both function pointers. Those pointers are good only
 * while that object, or the one it was moved into, is alive. Failures come back as an Error with
 * the system's text and code.
 */
#include "webview2_loader_win32.h"

#include "win32_text.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

namespace quillorn::platform {

namespace {

// The system's text for an error code (a Windows error or an HRESULT), with the code.
std::string system_message(DWORD code)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lx", static_cast<unsigned long>(code));
    std::string text = win32::error_text(code);
    // error_text may answer with nothing but the decimal code. The hexadecimal form then replaces
    // it, so 126 gives "error 0x0000007e" and not the same number twice.
    if (text == "error " + std::to_string(code))
        return std::string("error ") + number;
    return text + " (" + number + ")";
}

Result<std::filesystem::path> executable_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return Error { "cannot find the executable's path: " + system_message(GetLastError()) };
        // A path that does not fit is cut short and reported as the full buffer size, so only a
        // smaller length means a whole path. The buffer grows from 260 to 520 to 1040 characters
        // until it fits.
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

// Function pointers out of GetProcAddress have the generic FARPROC type.
template<typename Function>
Function entry_point(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

Result<WebView2Loader> WebView2Loader::load()
{
    auto folder = executable_folder();
    if (!folder)
        return Error { folder.error() };
    auto path = *folder / L"WebView2Loader.dll";
    // Given a full path, this flag starts the search for the DLL's own dependencies in the DLL's
    // folder.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return Error { "cannot load " + win32::narrow(path.wstring()) + ": " + system_message(GetLastError()) };
    auto create = entry_point<CreateEnvironment>(module, "CreateCoreWebView2EnvironmentWithOptions");
    auto version = entry_point<GetBrowserVersion>(module, "GetAvailableCoreWebView2BrowserVersionString");
    if (!create || !version) {
        FreeLibrary(module);
        return Error { win32::narrow(path.wstring()) + " lacks the WebView2 loader's entry points" };
    }
    return WebView2Loader { module, create, version };
}

WebView2Loader::WebView2Loader(HMODULE module, CreateEnvironment create, GetBrowserVersion version)
    : m_module(module)
    , m_create_environment(create)
    , m_get_browser_version(version)
{
}

// The source gives up its module, so FreeLibrary runs once however often the loader is moved.
WebView2Loader::WebView2Loader(WebView2Loader&& other) noexcept
    : m_module(std::exchange(other.m_module, nullptr))
    , m_create_environment(other.m_create_environment)
    , m_get_browser_version(other.m_get_browser_version)
{
}

WebView2Loader::~WebView2Loader()
{
    if (m_module)
        FreeLibrary(m_module);
}

Result<std::string> WebView2Loader::installed_runtime_version() const
{
    LPWSTR version = nullptr;
    HRESULT result = m_get_browser_version(nullptr, &version);
    if (FAILED(result) || !version) {
        if (version)
            CoTaskMemFree(version);
        return Error { "Could not find the WebView2 Runtime: " + system_message(static_cast<DWORD>(result)) };
    }
    std::string text = win32::narrow(version);
    CoTaskMemFree(version);
    return text;
}

} // namespace quillorn::platform
