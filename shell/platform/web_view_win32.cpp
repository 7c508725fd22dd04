#include "window_backend_win32.h"

#include "private_origin_win32.h"
#include "script_string.h"
#include "ui_thread_win32.h"
#include "win32_text.h"
#include "webview2_loader_win32.h"
#include "external_launch_win32.h"

#include <objbase.h>

#include <iostream>
#include <mutex>
#include <optional>

namespace quillorn::platform {

using quillorn::win32::narrow;
using quillorn::win32::wide;
using win32::ComPtr;
using win32::ComObject;

namespace win32 {

namespace {

// The browser arguments every web view of the shell starts with: no pop-up mini menus on
// selected text or in PDF documents, no SmartScreen check, media that may start by itself.
constexpr wchar_t default_browser_arguments[]
    = L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";
// The loader picks a runtime at least this new; older ones lack interfaces the backend
// asks for (checked again, interface by interface, once the web view exists).
constexpr wchar_t target_runtime_version[] = L"103.0.1264.37";

LPWSTR copy_for_caller(const std::wstring& text)
{
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy)
        std::copy(text.c_str(), text.c_str() + text.size() + 1, copy);
    return copy;
}

// What the environment is made with. The SDK's own implementation of these options needs
// the Windows Runtime Library; this one answers the few the shell sets.
struct EnvironmentOptionsInterfaces : ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions6 { };

class EnvironmentOptions final : public ComObject<EnvironmentOptions, EnvironmentOptionsInterfaces, ICoreWebView2EnvironmentOptions,
                                     ICoreWebView2EnvironmentOptions6> {
public:
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return give(m_arguments, value); }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return take(m_arguments, value); }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(m_language, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return take(m_language, value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override { return give(m_target_version, value); }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override { return take(m_target_version, value); }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override { return give(m_single_sign_on, value); }
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL value) override { return take(m_single_sign_on, value); }
    HRESULT STDMETHODCALLTYPE get_AreBrowserExtensionsEnabled(BOOL* value) override { return give(m_extensions, value); }
    HRESULT STDMETHODCALLTYPE put_AreBrowserExtensionsEnabled(BOOL value) override { return take(m_extensions, value); }

private:
    static HRESULT give(const std::wstring& text, LPWSTR* value)
    {
        if (!value)
            return E_POINTER;
        *value = copy_for_caller(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT take(std::wstring& text, LPCWSTR value)
    {
        text = value ? value : L"";
        return S_OK;
    }
    static HRESULT give(BOOL flag, BOOL* value)
    {
        if (!value)
            return E_POINTER;
        *value = flag;
        return S_OK;
    }
    static HRESULT take(BOOL& flag, BOOL value)
    {
        flag = value;
        return S_OK;
    }

    std::wstring m_arguments { default_browser_arguments };
    std::wstring m_language;
    std::wstring m_target_version { target_runtime_version };
    BOOL m_single_sign_on { FALSE };
    BOOL m_extensions { FALSE };
};

std::mutex runtime_lock;
std::optional<WebViewRuntime> chosen_runtime;

// The system's description of an HRESULT, with its number.
std::string describe_result(HRESULT result)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%08lx", static_cast<unsigned long>(result));
    return quillorn::win32::error_text(static_cast<unsigned long>(result)) + " (" + number + ")";
}

} // namespace

Result<WebViewRuntime> web_view_runtime()
{
    std::lock_guard lock(runtime_lock);
    if (chosen_runtime)
        return *chosen_runtime;
    auto loader = WebView2Loader::load();
    if (!loader)
        return Error { loader.error() };
    // Kept loaded for the rest of the run: the environment's code lives in it.
    static std::optional<WebView2Loader> kept;
    kept.emplace(std::move(*loader));
    auto create = kept->create_environment();
    chosen_runtime = WebViewRuntime {
        [create](PCWSTR data, ICoreWebView2EnvironmentOptions* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
            return create(nullptr, data, options, done);
        },
        [](std::string_view address) { return open_in_default_program(address); },
    };
    return *chosen_runtime;
}

void use_web_view_runtime(WebViewRuntime runtime)
{
    std::lock_guard lock(runtime_lock);
    chosen_runtime = std::move(runtime);
}

std::string take_text(LPWSTR text)
{
    if (!text)
        return {};
    std::string value = narrow(text);
    CoTaskMemFree(text);
    return value;
}

std::string origin_of(std::string_view address)
{
    auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos)
        return {};
    auto authority_end = address.find_first_of("/?#", scheme_end + 3);
    return std::string(address.substr(0, authority_end));
}

} // namespace win32

namespace {

// A script for the private origin's own main frame only: WebView2 runs document-creation
// scripts in every frame of every origin.
std::string for_own_main_frame(const std::string& origin, const std::string& source)
{
    return "if (window === window.top && window.location.origin === " + script_string_literal(origin) + ") {\n" + source + "\n}\n";
}

// The portal's font as a style element of the page's own, put in before its first paint:
// WebView2 has no user style sheets.
std::string style_sheet_script(const std::string& css)
{
    return "(() => {\n"
           "  const add = () => { const style = document.createElement('style'); style.textContent = "
        + script_string_literal(css)
        + "; (document.head || document.documentElement).prepend(style); };\n"
          "  if (document.documentElement) add(); else document.addEventListener('readystatechange', add, { once: true });\n"
          "})();";
}

} // namespace

Result<void> Window::Backend::create_web_view()
{
    ComPtr<ICoreWebView2EnvironmentOptions> options = win32::EnvironmentOptions::make();

    HRESULT outcome = S_OK;
    bool finished = false;
    std::wstring data_folder = settings.data_directory.wstring();
    HRESULT started = runtime.create_environment(data_folder.c_str(), options.Get(),
        win32::make_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>([this, &outcome, &finished](HRESULT result, ICoreWebView2Environment* made) {
            outcome = result;
            if (SUCCEEDED(result) && made) {
                environment = made;
                outcome = environment->CreateCoreWebView2Controller(window,
                    win32::make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>([this, &outcome, &finished](HRESULT result, ICoreWebView2Controller* made) {
                        outcome = result;
                        if (SUCCEEDED(result) && made)
                            controller = made;
                        finished = true;
                        return S_OK;
                    }).Get());
                if (FAILED(outcome))
                    finished = true;
            } else {
                finished = true;
            }
            return S_OK;
        }).Get());
    if (FAILED(started))
        return Error { "the WebView2 environment cannot be created: " + win32::describe_result(started) };
    if (!win32::pump_messages_until([&finished] { return finished; }))
        return Error { "the program was asked to end while its web view was being made" };
    if (FAILED(outcome) || !controller)
        return Error { "the WebView2 web view cannot be created: " + win32::describe_result(FAILED(outcome) ? outcome : E_UNEXPECTED) };
    return configure_web_view();
}

Result<void> Window::Backend::configure_web_view()
{
    // Every interface the backend needs is asked for here, so that an older runtime ends
    // the start with the name of what it lacks rather than a window that half works.
    auto missing = [](const char* name) {
        return Error { std::string("the WebView2 Runtime is older than build ") + std::string(win32::oldest_runtime_build) + ": it lacks " + name };
    };
    if (FAILED(controller->get_CoreWebView2(&web_view)) || !web_view)
        return missing("ICoreWebView2");
    auto controller2 = win32::interface_of<ICoreWebView2Controller2>(controller);
    if (!controller2)
        return missing("ICoreWebView2Controller2");
    auto controller4 = win32::interface_of<ICoreWebView2Controller4>(controller);
    if (!controller4)
        return missing("ICoreWebView2Controller4");
    ComPtr<ICoreWebView2Settings> page_settings;
    if (FAILED(web_view->get_Settings(&page_settings)) || !page_settings)
        return missing("ICoreWebView2Settings");
    auto settings3 = win32::interface_of<ICoreWebView2Settings3>(page_settings);
    if (!settings3)
        return missing("ICoreWebView2Settings3");
    auto settings5 = win32::interface_of<ICoreWebView2Settings5>(page_settings);
    if (!settings5)
        return missing("ICoreWebView2Settings5");
    auto settings7 = win32::interface_of<ICoreWebView2Settings7>(page_settings);
    if (!settings7)
        return missing("ICoreWebView2Settings7");

    COREWEBVIEW2_COLOR colour { 255, GetRValue(background), GetGValue(background), GetBValue(background) };
    controller2->put_DefaultBackgroundColor(colour);
    // Files dropped on the window never reach the page.
    controller4->put_AllowExternalDrop(FALSE);

    page_settings->put_IsScriptEnabled(TRUE);
    page_settings->put_IsWebMessageEnabled(TRUE);
    page_settings->put_AreDefaultScriptDialogsEnabled(TRUE);
    page_settings->put_IsStatusBarEnabled(FALSE);
    page_settings->put_AreDevToolsEnabled(automation_built_in());
    // No zoom by Ctrl with plus, minus or the wheel, nor by pinching.
    page_settings->put_IsZoomControlEnabled(FALSE);
    settings5->put_IsPinchZoomEnabled(FALSE);
    // The browser's own keys (reload, print, find, tools) are off; the page still gets
    // every key.
    settings3->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    // The inline PDF viewer shows the document without its toolbar, as on Linux.
    settings7->put_HiddenPdfToolbarItems(static_cast<COREWEBVIEW2_PDF_TOOLBAR_ITEMS>(
        COREWEBVIEW2_PDF_TOOLBAR_ITEMS_SAVE | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_PRINT | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_SAVE_AS
        | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_ZOOM_IN | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_ZOOM_OUT | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_ROTATE
        | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_FIT_PAGE | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_PAGE_LAYOUT | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_BOOKMARKS
        | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_PAGE_SELECTOR | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_SEARCH | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_FULL_SCREEN
        | COREWEBVIEW2_PDF_TOOLBAR_ITEMS_MORE_SETTINGS));

    for (auto step : { &Backend::serve_private_origin, &Backend::open_host_channel, &Backend::watch_navigation, &Backend::restrict_context_menu }) {
        if (auto done = (this->*step)(); !done)
            return done;
    }
    if (!settings.own_pages_style_sheet.empty())
        add_document_start_script(style_sheet_script(settings.own_pages_style_sheet));
    for (const auto& source : settings.document_start_scripts)
        add_document_start_script(source);

    fit_web_view();
    controller->put_IsVisible(TRUE);
    controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    web_view->Navigate(wide(settings.first_address).c_str());
    return {};
}

void Window::Backend::add_document_start_script(const std::string& source)
{
    web_view->AddScriptToExecuteOnDocumentCreated(wide(for_own_main_frame(settings.private_origin.origin, source)).c_str(), nullptr);
}

// Scripts are added asynchronously and removed by the id their addition gave; a new
// state that arrives before the last one was added waits for it.
void Window::Backend::replace_host_state_script(std::string_view source)
{
    if (!web_view)
        return;
    if (adding_host_state_script) {
        host_state_script_waiting = std::string(source);
        return;
    }
    if (!host_state_script_id.empty()) {
        web_view->RemoveScriptToExecuteOnDocumentCreated(host_state_script_id.c_str());
        host_state_script_id.clear();
    }
    adding_host_state_script = true;
    web_view->AddScriptToExecuteOnDocumentCreated(wide(for_own_main_frame(settings.private_origin.origin, std::string(source))).c_str(),
        win32::make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>([this](HRESULT result, LPCWSTR id) {
            adding_host_state_script = false;
            if (SUCCEEDED(result) && id)
                host_state_script_id = id;
            if (auto waiting = std::exchange(host_state_script_waiting, std::nullopt))
                replace_host_state_script(*waiting);
            return S_OK;
        }).Get());
}

std::string web_view_version()
{
    if (auto runtime = WebView2Loader::load()) {
        if (auto version = runtime->installed_runtime_version())
            return *version;
    }
    return "unknown";
}

Point Window::web_view_position() const
{
    if (!m_backend->controller)
        return {};
    RECT bounds {};
    m_backend->controller->get_Bounds(&bounds);
    UINT scale = m_backend->dpi();
    return { MulDiv(bounds.left, USER_DEFAULT_SCREEN_DPI, scale), MulDiv(bounds.top, USER_DEFAULT_SCREEN_DPI, scale) };
}

Size Window::web_view_size() const
{
    if (!m_backend->controller)
        return {};
    RECT bounds {};
    m_backend->controller->get_Bounds(&bounds);
    UINT scale = m_backend->dpi();
    return { MulDiv(bounds.right - bounds.left, USER_DEFAULT_SCREEN_DPI, scale), MulDiv(bounds.bottom - bounds.top, USER_DEFAULT_SCREEN_DPI, scale) };
}

Result<void> Window::toggle_developer_tools()
{
    if (!automation_built_in() || !m_backend->web_view)
        return Error { "the developer tools are not available in this build" };
    m_backend->web_view->OpenDevToolsWindow();
    return {};
}

void Window::post_to_page(std::string_view message)
{
    m_backend->post_to_page(message);
}

void Window::set_host_state_script(std::string_view source)
{
    m_backend->replace_host_state_script(source);
}

} // namespace quillorn::platform
