/*
 * Plays the WebView2 runtime inside the test process. Runtime holds an environment, a controller
 * and a web view; what the backend does to them goes into Runtime::record, and the handlers it
 * adds are kept by event. The functions at the end raise those events: each builds an arguments
 * object, calls the handlers and reads back what they set on it. Results of creating things are
 * posted to the UI thread and need its messages pumped, whereas events run within the call.
 */
#include "stand_in.h"

#include "ui_thread_win32.h"
#include "win32_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace webview2_stand_in {

using quillorn::win32::narrow;
using quillorn::win32::wide;

// Fails the running test without stopping it and gives the backend an ordinary COM error to deal
// with. If the backend starts to use another method, that method has to be written in this file.
HRESULT unexpected_call(std::string_view method)
{
    ADD_FAILURE() << "the backend called " << method << ", which the stand-in does not offer";
    return E_NOTIMPL;
}

namespace {

// Returns a string the way COM getters do: the caller owns it and frees it with CoTaskMemFree, so
// each call needs a new allocation.
LPWSTR give(const std::string& text)
{
    std::wstring wide_text = wide(text);
    // One more character for the terminator, which the copy below includes: "ab" takes three.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((wide_text.size() + 1) * sizeof(wchar_t)));
    std::copy(wide_text.c_str(), wide_text.c_str() + wide_text.size() + 1, copy);
    return copy;
}

// Takes the whole content of a response's stream. A null stream is a response without a body and
// gives an empty string.
std::string read_stream(IStream* stream)
{
    std::string body;
    if (!stream)
        return body;
    LARGE_INTEGER start {};
    // Whoever filled the stream may have left its position at the end, where a read would find
    // nothing.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    char buffer[4096];
    ULONG read = 0;
    // Reading at the end of a stream can still count as success, so the number of bytes is what
    // ends the loop.
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        body.append(buffer, read);
    return body;
}

// Handlers the backend added, by event.
template<typename Handler>
struct Handlers {
    std::vector<ComPtr<Handler>> list;
    HRESULT add(Handler* handler, EventRegistrationToken* token)
    {
        // The ComPtr takes a reference of its own, so the handler lives on after the backend lets
        // go of it.
        list.emplace_back(handler);
        // The token is the handler's place in the list, counted from 1. Nothing here removes a
        // handler, so places do not shift.
        token->value = static_cast<INT64>(list.size());
        return S_OK;
    }
};

// A response already taken apart into status, reason, headers and body. The environment makes it,
// and RequestArguments::put_Response later copies its content out for the test.
class WebResourceResponse final : public Object<WebResourceResponse, ICoreWebView2WebResourceResponse_Defaults, ICoreWebView2WebResourceResponse> {
public:
    explicit WebResourceResponse(Response made) : response(std::move(made)) { }
    Response response;
};

// Makes the controller and the responses. It takes the thread it was built on for the UI thread,
// so a Runtime has to be constructed there.
class Environment final : public Object<Environment, ICoreWebView2Environment_Defaults, ICoreWebView2Environment> {
public:
    explicit Environment(Runtime& runtime) : m_runtime(runtime) { }

    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override
    {
        // The real runtime answers later, through the window's messages.
        ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler(done);
        // Controller is defined further down, so the compiler cannot convert the pointer by itself
        // yet. The cast relies on the interface lying at the start of the object. Both pointers
        // are captured by the posted call, which keeps them alive until it has run.
        ComPtr<ICoreWebView2Controller> controller(reinterpret_cast<ICoreWebView2Controller*>(m_runtime.controller.Get()));
        quillorn::platform::win32::run_on_ui_thread([handler, controller] { handler->Invoke(S_OK, controller.Get()); });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers, ICoreWebView2WebResourceResponse** made) override
    {
        // WebView2 objects belong to the thread that made them, so a backend whose workers find
        // the content must return to that thread before it makes the response.
        EXPECT_EQ(GetCurrentThreadId(), m_ui_thread) << "the response was made off the web view's thread";
        // The stream is read here and now, so later changes to it do not show in the recorded
        // body.
        Response response { status, reason ? narrow(reason) : "", {}, read_stream(content) };
        std::string lines = headers ? narrow(headers) : "";
        std::size_t start = 0;
        // Splits "A: 1\r\nB: 2" into two entries. The last line may do without a line break, and
        // empty lines are passed over.
        while (start < lines.size()) {
            std::size_t end = lines.find("\r\n", start);
            std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The first ": " divides name from value, so a value may contain colons itself, as an
            // origin does. A name given twice keeps its last value.
            if (auto colon = line.find(": "); colon != std::string::npos)
                response.headers[line.substr(0, colon)] = line.substr(colon + 2);
            else if (!line.empty())
                ADD_FAILURE() << "a header line without \": \": " << line;
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        *made = WebResourceResponse::make(std::move(response)).Detach();
        return S_OK;
    }

private:
    Runtime& m_runtime;
    DWORD m_ui_thread { GetCurrentThreadId() };
};

} // namespace

// Each setter writes its value into the record under the setting's name, and the test compares
// that map whole. A setting the backend leaves alone has no entry.
class Settings final : public Object<Settings, ICoreWebView2Settings7_Defaults, ICoreWebView2Settings, ICoreWebView2Settings2,
                           ICoreWebView2Settings3, ICoreWebView2Settings4, ICoreWebView2Settings5, ICoreWebView2Settings6, ICoreWebView2Settings7> {
public:
    explicit Settings(Runtime& runtime) : m_runtime(runtime) { }
// The name serves twice: as part of the method and, through #Name, as the key in the record. A
// further flag needs one more line in the list below.
#define QUILLORN_STAND_IN_FLAG(Name)                                            \
    HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override                   \
    {                                                                           \
        m_runtime.record.settings[#Name] = value;                               \
        return S_OK;                                                            \
    }
    QUILLORN_STAND_IN_FLAG(IsScriptEnabled)
    QUILLORN_STAND_IN_FLAG(IsWebMessageEnabled)
    QUILLORN_STAND_IN_FLAG(AreDefaultScriptDialogsEnabled)
    QUILLORN_STAND_IN_FLAG(IsStatusBarEnabled)
    QUILLORN_STAND_IN_FLAG(AreDevToolsEnabled)
    QUILLORN_STAND_IN_FLAG(IsZoomControlEnabled)
    QUILLORN_STAND_IN_FLAG(IsPinchZoomEnabled)
    QUILLORN_STAND_IN_FLAG(AreBrowserAcceleratorKeysEnabled)
#undef QUILLORN_STAND_IN_FLAG
    HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS items) override
    {
        m_runtime.record.settings["HiddenPdfToolbarItems"] = items;
        return S_OK;
    }

protected:
    // Interfaces listed in Runtime::missing are refused, so the object looks like one from an
    // older runtime. The view and the controller do the same.
    bool refuses(REFIID id) const override { return m_runtime.lacks(id); }

private:
    Runtime& m_runtime;
};

// Loads no pages. It keeps a current address, a list of handlers for each event and one settings
// object; the functions at the end of the file call the handlers.
class WebView final : public Object<WebView, ICoreWebView2_11_Defaults, ICoreWebView2, ICoreWebView2_2, ICoreWebView2_3, ICoreWebView2_4,
                          ICoreWebView2_5, ICoreWebView2_6, ICoreWebView2_7, ICoreWebView2_8, ICoreWebView2_9, ICoreWebView2_10, ICoreWebView2_11> {
public:
    explicit WebView(Runtime& runtime) : m_runtime(runtime), m_settings(Settings::make(runtime)) { }

    // The temporary ComPtr adds a reference and Detach hands it to the caller, who must release it
    // as COM requires. The other getters that return a kept object do it the same way.
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override
    {
        *settings = reinterpret_cast<ICoreWebView2Settings*>(ComPtr<Settings>(m_settings).Detach());
        return S_OK;
    }
    // Records the address and makes it the current one. No navigation event is raised, so the
    // backend's own navigations do not pass through its navigation handlers here.
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR address) override
    {
        m_runtime.record.navigations.push_back(narrow(address));
        m_source = narrow(address);
        return S_OK;
    }
    // What the page itself loaded; not a navigation the backend asked for.
    void show(const std::string& address) { m_source = address; }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override
    {
        *source = give(m_source);
        return S_OK;
    }
    // Only counts. The address stays and no new document is announced.
    HRESULT STDMETHODCALLTYPE Reload() override
    {
        ++m_runtime.record.reloads;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override
    {
        m_runtime.record.request_filters.emplace_back(narrow(uri), context);
        return S_OK;
    }
    // The script is recorded but not run. Its id is its number in the list, so the first one gets
    // "1".
    HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override
    {
        m_runtime.record.document_scripts.push_back(narrow(script));
        // A caller may pass no handler when it does not need the id.
        if (done) {
            ComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> handler(done);
            std::wstring id = std::to_wstring(m_runtime.record.document_scripts.size());
            quillorn::platform::win32::run_on_ui_thread([handler, id] { handler->Invoke(S_OK, id.c_str()); });
        }
        return S_OK;
    }
    // The record keeps a script that is removed, since it lists what was added.
    HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override { return S_OK; }
    // Messages for the main page end up here, and those for a nested frame in Frame's own method,
    // which lets a test see where a reply went.
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override
    {
        m_runtime.record.posted_messages.push_back(narrow(message));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return S_OK; }

// Makes, for each event, the method that adds a handler and a public member of the event's name
// that holds the list. The functions at the end of the file reach the handlers through that
// member.
#define QUILLORN_STAND_IN_EVENT(Name, Handler)                                                             \
    HRESULT STDMETHODCALLTYPE add_##Name(Handler* handler, EventRegistrationToken* token) override          \
    {                                                                                                     \
        return Name.add(handler, token);                                                                  \
    }                                                                                                     \
    Handlers<Handler> Name;
    QUILLORN_STAND_IN_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    QUILLORN_STAND_IN_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
    QUILLORN_STAND_IN_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
    QUILLORN_STAND_IN_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
    QUILLORN_STAND_IN_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
    QUILLORN_STAND_IN_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
    QUILLORN_STAND_IN_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
    QUILLORN_STAND_IN_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
    QUILLORN_STAND_IN_EVENT(FrameCreated, ICoreWebView2FrameCreatedEventHandler)
    QUILLORN_STAND_IN_EVENT(DownloadStarting, ICoreWebView2DownloadStartingEventHandler)
    QUILLORN_STAND_IN_EVENT(ContextMenuRequested, ICoreWebView2ContextMenuRequestedEventHandler)
#undef QUILLORN_STAND_IN_EVENT

protected:
    bool refuses(REFIID id) const override { return m_runtime.lacks(id); }

private:
    Runtime& m_runtime;
    ComPtr<Settings> m_settings;
    // What get_Source reports: the address last passed to Navigate or show.
    std::string m_source;
};

// Gives out the runtime's single web view and remembers the bounds. Showing, focusing, moving and
// closing are accepted and have no effect.
class Controller final : public Object<Controller, ICoreWebView2Controller4_Defaults, ICoreWebView2Controller, ICoreWebView2Controller2,
                             ICoreWebView2Controller3, ICoreWebView2Controller4> {
public:
    explicit Controller(Runtime& runtime) : m_runtime(runtime) { }
    // Returns the same view at each call, so handlers added through it are the ones the event
    // functions find.
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** view) override
    {
        *view = reinterpret_cast<ICoreWebView2*>(ComPtr<WebView>(m_runtime.web_view).Detach());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override
    {
        m_runtime.record.bounds = bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override
    {
        *bounds = m_runtime.record.bounds;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }
    // Packs the colour as 0xRRGGBB, so that it fits among the numeric settings: red 0xf9, green
    // 0xfa and blue 0xfb become 0xf9fafb. The alpha value is not recorded.
    HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR colour) override
    {
        m_runtime.record.settings["DefaultBackgroundColor"] = (colour.R << 16) | (colour.G << 8) | colour.B;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override
    {
        m_runtime.record.allow_external_drop = allow;
        return S_OK;
    }

protected:
    bool refuses(REFIID id) const override { return m_runtime.lacks(id); }

private:
    Runtime& m_runtime;
};

// The three objects are given a reference to a Runtime that is still being built, so their
// constructors may store it but not use it yet. They keep that reference for good, so a Runtime
// must not be moved.
Runtime::Runtime()
    : web_view(WebView::make(*this))
    , controller(Controller::make(*this))
{
    // Moves the one reference over without adding another. The environment's class is local to
    // this file, so it is held by its interface.
    environment.Attach(Environment::make(*this).Detach());
}

// Defined here, where WebView and Controller are complete types, because destroying the pointers
// to them needs that.
Runtime::~Runtime() = default;

bool Runtime::lacks(REFIID id) const
{
    return std::ranges::find(missing, id) != missing.end();
}

// Gives the backend the two functions it would otherwise take from the system: one starts an
// environment, the other opens an address outside the app. Both hold this, so the Runtime must
// outlive any use of them.
quillorn::platform::win32::WebViewRuntime Runtime::web_view_runtime()
{
    return {
        [this](PCWSTR data, ICoreWebView2EnvironmentOptions* options, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
            // A null folder is recorded as an empty string.
            record.user_data_folder = data ? data : L"";
            LPWSTR arguments = nullptr;
            if (SUCCEEDED(options->get_AdditionalBrowserArguments(&arguments)) && arguments) {
                // Copied before the string is freed; it belongs to this caller once the getter has
                // returned it.
                record.browser_arguments = arguments;
                CoTaskMemFree(arguments);
            }
            ComPtr<ICoreWebView2EnvironmentOptions6> options6;
            // Without this interface on the options the record's optional stays empty, which a
            // test can tell from either value.
            if (SUCCEEDED(options->QueryInterface(__uuidof(ICoreWebView2EnvironmentOptions6), reinterpret_cast<void**>(options6.GetAddressOf())))) {
                // Starts as TRUE, so a getter that sets nothing does not pass for extensions
                // switched off.
                BOOL extensions = TRUE;
                options6->get_AreBrowserExtensionsEnabled(&extensions);
                record.browser_extensions = extensions;
            }
            ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler(done);
            ComPtr<ICoreWebView2Environment> made = environment;
            // Answers after the caller has returned, as creating the controller does. The captured
            // pointers keep the handler and the environment alive until then.
            quillorn::platform::win32::run_on_ui_thread([handler, made] { handler->Invoke(S_OK, made.Get()); });
            return S_OK;
        },
        [this](std::string_view address) -> quillorn::Result<void> {
            // The address is only written down and success reported, so a test run opens nothing.
            record.launched.emplace_back(address);
            return {};
        },
    };
}

// The event arguments.
namespace {

// Tells the handler where a navigation goes and whether the user started it, and keeps its
// verdict. A navigation that no handler cancels counts as allowed.
class NavigationStartingArguments final
    : public Object<NavigationStartingArguments, ICoreWebView2NavigationStartingEventArgs_Defaults, ICoreWebView2NavigationStartingEventArgs> {
public:
    NavigationStartingArguments(std::string address, bool user) : m_address(std::move(address)), m_user(user) { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { *uri = give(m_address); return S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { *user = m_user; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override { cancelled = cancel; return S_OK; }
    bool cancelled { false };

private:
    std::string m_address;
    bool m_user;
};

// Records separately whether the event was handled and whether a window was given, since a host
// could do either without the other.
class NewWindowArguments final : public Object<NewWindowArguments, ICoreWebView2NewWindowRequestedEventArgs_Defaults, ICoreWebView2NewWindowRequestedEventArgs> {
public:
    NewWindowArguments(std::string address, bool user) : m_address(std::move(address)), m_user(user) { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { *uri = give(m_address); return S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* user) override { *user = m_user; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override { handled = value; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { window_given = true; return S_OK; }
    bool handled { false };
    bool window_given { false };

private:
    std::string m_address;
    bool m_user;
};

class Request final : public Object<Request, ICoreWebView2WebResourceRequest_Defaults, ICoreWebView2WebResourceRequest> {
public:
    Request(std::string address, RequestFault fault) : m_address(std::move(address)), m_fault(fault) { }
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override
    {
        // Fails as a getter may: an error together with a null string, so a backend that ignores
        // the error has nothing to read.
        if (m_fault == RequestFault::Address) {
            *uri = nullptr;
            return E_FAIL;
        }
        *uri = give(m_address);
        return S_OK;
    }

private:
    std::string m_address;
    RequestFault m_fault;
};

// Completing it sets a flag shared with the test's PendingRequest. The flag outlives this object,
// so the test can go on asking for it after the backend has released the deferral.
class Deferral final : public Object<Deferral, ICoreWebView2Deferral_Defaults, ICoreWebView2Deferral> {
public:
    explicit Deferral(std::shared_ptr<bool> completed) : m_completed(std::move(completed)) { }
    HRESULT STDMETHODCALLTYPE Complete() override
    {
        // A request may be completed once, so a second call is reported as a failure.
        EXPECT_FALSE(*m_completed) << "a deferral completed twice";
        *m_completed = true;
        return S_OK;
    }

private:
    std::shared_ptr<bool> m_completed;
};

// One request as the handler sees it. The answer and the completed flag are shared with the
// PendingRequest, which may be read long after the handler has returned. The fault decides which
// of the getters fails, if any.
class RequestArguments final
    : public Object<RequestArguments, ICoreWebView2WebResourceRequestedEventArgs_Defaults, ICoreWebView2WebResourceRequestedEventArgs> {
public:
    RequestArguments(std::string address, RequestFault fault, std::shared_ptr<std::optional<Response>> response, std::shared_ptr<bool> completed)
        : m_address(std::move(address)), m_fault(fault), m_response(std::move(response)), m_completed(std::move(completed)) { }
    HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override
    {
        *request = Request::make(m_address, m_fault).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) override
    {
        // The backend then cannot answer later and has to give its response before the handler
        // returns.
        if (m_fault == RequestFault::Deferral) {
            *deferral = nullptr;
            return E_FAIL;
        }
        *deferral = Deferral::make(m_completed).Detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override
    {
        // Compared with the thread that raised the request, which is the one that built this
        // object.
        EXPECT_EQ(GetCurrentThreadId(), ui_thread) << "the response was given off the web view's thread";
        EXPECT_FALSE(m_response->has_value()) << "a request answered twice";
        *m_response = static_cast<WebResourceResponse*>(response)->response;
        return S_OK;
    }
    DWORD ui_thread { GetCurrentThreadId() };

private:
    std::string m_address;
    RequestFault m_fault;
    std::shared_ptr<std::optional<Response>> m_response;
    std::shared_ptr<bool> m_completed;
};

class DownloadArguments final : public Object<DownloadArguments, ICoreWebView2DownloadStartingEventArgs_Defaults, ICoreWebView2DownloadStartingEventArgs> {
public:
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override { cancelled = value; return S_OK; }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL) override { return S_OK; }
    bool cancelled { false };
};

// Starts as DEFAULT, which in WebView2 leaves the question to the user, so a refusal shows only if
// a handler sets it.
class PermissionArguments final
    : public Object<PermissionArguments, ICoreWebView2PermissionRequestedEventArgs_Defaults, ICoreWebView2PermissionRequestedEventArgs> {
public:
    HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE value) override { state = value; return S_OK; }
    COREWEBVIEW2_PERMISSION_STATE state { COREWEBVIEW2_PERMISSION_STATE_DEFAULT };
};

// Reports that the page's process has ended, the one kind of failure the tests raise.
class ProcessFailedArguments final
    : public Object<ProcessFailedArguments, ICoreWebView2ProcessFailedEventArgs_Defaults, ICoreWebView2ProcessFailedEventArgs> {
public:
    HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override
    {
        *kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
        return S_OK;
    }
};

// Serves the main page and nested frames alike: post_message passes the same object to whichever
// handlers it calls.
class MessageArguments final
    : public Object<MessageArguments, ICoreWebView2WebMessageReceivedEventArgs_Defaults, ICoreWebView2WebMessageReceivedEventArgs> {
public:
    MessageArguments(std::string source, std::string message) : m_source(std::move(source)), m_message(std::move(message)) { }
    // What the page itself loaded; not a navigation the backend asked for.
    void show(const std::string& address) { m_source = address; }
    HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override { *source = give(m_source); return S_OK; }
    HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* message) override { *message = give(m_message); return S_OK; }

private:
    std::string m_source;
    std::string m_message;
};

// A frame inside the page, with its own handlers and its own list of replies. The backend has to
// add its message handler while it is told of the frame, since the message follows directly.
class Frame final : public Object<Frame, ICoreWebView2Frame2_Defaults, ICoreWebView2Frame, ICoreWebView2Frame2> {
public:
    explicit Frame(Runtime& runtime) : m_runtime(runtime) { }
    HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2FrameWebMessageReceivedEventHandler* handler, EventRegistrationToken* token) override
    {
        return messages.add(handler, token);
    }
    HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR message) override
    {
        m_runtime.record.frame_messages.push_back(narrow(message));
        return S_OK;
    }
    Handlers<ICoreWebView2FrameWebMessageReceivedEventHandler> messages;

private:
    Runtime& m_runtime;
};

class FrameCreatedArguments final
    : public Object<FrameCreatedArguments, ICoreWebView2FrameCreatedEventArgs_Defaults, ICoreWebView2FrameCreatedEventArgs> {
public:
    explicit FrameCreatedArguments(ComPtr<Frame> frame) : m_frame(std::move(frame)) { }
    HRESULT STDMETHODCALLTYPE get_Frame(ICoreWebView2Frame** frame) override
    {
        *frame = reinterpret_cast<ICoreWebView2Frame*>(ComPtr<Frame>(m_frame).Detach());
        return S_OK;
    }

private:
    ComPtr<Frame> m_frame;
};

class ContextMenuItem final : public Object<ContextMenuItem, ICoreWebView2ContextMenuItem_Defaults, ICoreWebView2ContextMenuItem> {
public:
    explicit ContextMenuItem(std::string name) : name(std::move(name)) { }
    // The tests write a separator as "|"; the backend sees it under the name "separator" and with
    // the separator kind.
    HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* value) override { *value = give(name == "|" ? "separator" : name); return S_OK; }
    HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND* kind) override
    {
        *kind = name == "|" ? COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR : COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND;
        return S_OK;
    }
    std::string name;
};

// The list the backend edits in place. The event function reads it again afterwards, so what was
// removed is missing from the outcome.
class ContextMenuItems final
    : public Object<ContextMenuItems, ICoreWebView2ContextMenuItemCollection_Defaults, ICoreWebView2ContextMenuItemCollection> {
public:
    HRESULT STDMETHODCALLTYPE get_Count(UINT32* count) override { *count = static_cast<UINT32>(items.size()); return S_OK; }
    HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, ICoreWebView2ContextMenuItem** item) override
    {
        // Past the end the caller gets an error, and its pointer is left as it was.
        if (index >= items.size())
            return E_INVALIDARG;
        *item = reinterpret_cast<ICoreWebView2ContextMenuItem*>(ComPtr<ContextMenuItem>(items[index]).Detach());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) override
    {
        if (index >= items.size())
            return E_INVALIDARG;
        // The later items move down by one. A caller that goes through the list forwards must stay
        // at the same index after a removal, or go backwards.
        items.erase(items.begin() + index);
        return S_OK;
    }
    std::vector<ComPtr<ContextMenuItem>> items;
};

class ContextMenuTarget final : public Object<ContextMenuTarget, ICoreWebView2ContextMenuTarget_Defaults, ICoreWebView2ContextMenuTarget> {
public:
    ContextMenuTarget(bool has_selection, bool is_editable) : m_has_selection(has_selection), m_is_editable(is_editable) { }
    HRESULT STDMETHODCALLTYPE get_HasSelection(BOOL* value) override { *value = m_has_selection; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* value) override { *value = m_is_editable; return S_OK; }

private:
    bool m_has_selection;
    bool m_is_editable;
};

class ContextMenuArguments final
    : public Object<ContextMenuArguments, ICoreWebView2ContextMenuRequestedEventArgs_Defaults, ICoreWebView2ContextMenuRequestedEventArgs> {
public:
    ContextMenuArguments(ComPtr<ContextMenuItems> items, ComPtr<ContextMenuTarget> target) : m_items(std::move(items)), m_target(std::move(target)) { }
    // Hands out the collection itself and not a copy, as removals have to reach the list the test
    // looks at.
    HRESULT STDMETHODCALLTYPE get_MenuItems(ICoreWebView2ContextMenuItemCollection** items) override
    {
        *items = reinterpret_cast<ICoreWebView2ContextMenuItemCollection*>(ComPtr<ContextMenuItems>(m_items).Detach());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** target) override
    {
        *target = reinterpret_cast<ICoreWebView2ContextMenuTarget*>(ComPtr<ContextMenuTarget>(m_target).Detach());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override { handled = value; return S_OK; }
    bool handled { false };

private:
    ComPtr<ContextMenuItems> m_items;
    ComPtr<ContextMenuTarget> m_target;
};

// The sender that handlers are called with. No reference is added, since the runtime holds the
// view for the length of the call.
ICoreWebView2* as_view(Runtime& runtime)
{
    return reinterpret_cast<ICoreWebView2*>(runtime.web_view.Get());
}

} // namespace

// Asks the handlers whether a navigation may go ahead and returns their verdict. The view's
// address does not change even if they allow it; load_document is there for that.
NavigationOutcome navigate(Runtime& runtime, const std::string& address, bool user_initiated, bool nested_frame)
{
    auto arguments = NavigationStartingArguments::make(address, user_initiated);
    // WebView2 reports navigations of the main page and of nested frames as two events, and the
    // backend must have a handler on each.
    auto& handlers = nested_frame ? runtime.web_view->FrameNavigationStarting : runtime.web_view->NavigationStarting;
    EXPECT_FALSE(handlers.list.empty()) << "nobody watches navigations";
    for (auto& handler : handlers.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2NavigationStartingEventArgs*>(arguments.Get()));
    return { arguments->cancelled };
}

// Handlers share one arguments object, so the outcome holds whatever the last of them set.
NewWindowOutcome request_new_window(Runtime& runtime, const std::string& address, bool user_initiated)
{
    auto arguments = NewWindowArguments::make(address, user_initiated);
    EXPECT_FALSE(runtime.web_view->NewWindowRequested.list.empty()) << "nobody watches new windows";
    for (auto& handler : runtime.web_view->NewWindowRequested.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2NewWindowRequestedEventArgs*>(arguments.Get()));
    return { arguments->handled, arguments->window_given };
}

// Returns as soon as the handlers do, so the response may still be missing then. A caller either
// pumps messages until completed is true or, for a request without a deferral, looks at the
// response straight away.
PendingRequest request(Runtime& runtime, const std::string& address, RequestFault fault)
{
    // Shared pointers, because the arguments write to these two after this function has returned.
    PendingRequest pending { nullptr, std::make_shared<std::optional<Response>>(), std::make_shared<bool>(false) };
    auto arguments = RequestArguments::make(address, fault, pending.response, pending.completed);
    EXPECT_FALSE(runtime.web_view->WebResourceRequested.list.empty()) << "nobody answers requests";
    for (auto& handler : runtime.web_view->WebResourceRequested.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2WebResourceRequestedEventArgs*>(arguments.Get()));
    pending.arguments = reinterpret_cast<IUnknown*>(arguments.Get());
    return pending;
}

// The address is not used: the arguments offer the handler no way to read it, and the answer has
// to be the same for each download.
bool download_cancelled(Runtime& runtime, const std::string&)
{
    auto arguments = DownloadArguments::make();
    for (auto& handler : runtime.web_view->DownloadStarting.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2DownloadStartingEventArgs*>(arguments.Get()));
    // False as well when there is no handler, which a test that expects a cancelled download
    // reports.
    return arguments->cancelled;
}

// The kind is not passed on, so the answer cannot depend on it; without a handler it stays
// DEFAULT.
COREWEBVIEW2_PERMISSION_STATE permission_answer(Runtime& runtime, COREWEBVIEW2_PERMISSION_KIND)
{
    auto arguments = PermissionArguments::make();
    for (auto& handler : runtime.web_view->PermissionRequested.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2PermissionRequestedEventArgs*>(arguments.Get()));
    return arguments->state;
}

// One call is one crash. The reaction shows in the record's count of reloads, which stays the same
// if the backend leaves the page alone.
void fail_render_process(Runtime& runtime)
{
    auto arguments = ProcessFailedArguments::make();
    for (auto& handler : runtime.web_view->ProcessFailed.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2ProcessFailedEventArgs*>(arguments.Get()));
}

// Delivers a message from a page at the given address. For a nested frame it first announces the
// frame, which gives the backend its chance to listen there, and then sends the message through
// the frame's handlers and not the page's.
void post_message(Runtime& runtime, const std::string& source, const std::string& message, bool nested_frame)
{
    auto arguments = MessageArguments::make(source, message);
    auto* raw = reinterpret_cast<ICoreWebView2WebMessageReceivedEventArgs*>(arguments.Get());
    if (!nested_frame) {
        for (auto& handler : runtime.web_view->WebMessageReceived.list)
            handler->Invoke(as_view(runtime), raw);
        return;
    }
    // A frame the page made, then its message.
    auto frame = Frame::make(runtime);
    auto created = FrameCreatedArguments::make(frame);
    for (auto& handler : runtime.web_view->FrameCreated.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2FrameCreatedEventArgs*>(created.Get()));
    // The backend must have added its handler during the loop above; otherwise the message would
    // reach nobody.
    EXPECT_FALSE(frame->messages.list.empty()) << "nobody watches the nested frame's channel";
    for (auto& handler : frame->messages.list)
        handler->Invoke(reinterpret_cast<ICoreWebView2Frame*>(frame.Get()), raw);
}

// Puts a document in the view as if the page had gone there by itself, without an entry in the
// record of navigations.
void load_document(Runtime& runtime, const std::string& address)
{
    // Must come before the handlers are called. They get no arguments, so the view's address is
    // how they learn what was loaded.
    runtime.web_view->show(address);
    EXPECT_FALSE(runtime.web_view->ContentLoading.list.empty()) << "nobody watches new documents";
    for (auto& handler : runtime.web_view->ContentLoading.list)
        handler->Invoke(as_view(runtime), nullptr);
}

// Builds a menu from the given names, lets the backend cut it down, and returns the names that are
// left and whether the event was handled.
ContextMenuOutcome open_context_menu(Runtime& runtime, const std::vector<std::string>& names, bool has_selection, bool is_editable)
{
    auto items = ContextMenuItems::make();
    for (const auto& name : names)
        items->items.push_back(ContextMenuItem::make(name));
    auto arguments = ContextMenuArguments::make(items, ContextMenuTarget::make(has_selection, is_editable));
    EXPECT_FALSE(runtime.web_view->ContextMenuRequested.list.empty()) << "nobody watches the context menu";
    for (auto& handler : runtime.web_view->ContextMenuRequested.list)
        handler->Invoke(as_view(runtime), reinterpret_cast<ICoreWebView2ContextMenuRequestedEventArgs*>(arguments.Get()));
    // Read after the handlers have run, from the same items they edited. When handled is true, the
    // names may still list items that no menu would show.
    ContextMenuOutcome outcome { arguments->handled, {} };
    for (const auto& item : items->items)
        outcome.items.push_back(item->name);
    return outcome;
}

} // namespace webview2_stand_in
