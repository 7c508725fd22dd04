#pragma once

// A stand-in of the WebView2 runtime, written from the SDK's WebView2.h: the interfaces
// the backend uses, recording what the backend asked of them and raising the events a
// real runtime would raise. Every method it was not written for fails the test
// (webview2_stand_in_defaults.h, generated from the same header).

#include "webview2_com_win32.h"
#include "webview2_environment_win32.h"
#include "webview2_stand_in_defaults.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webview2_stand_in {

using quillorn::platform::win32::ComPtr;

// A stand-in object: Base is the generated class of defaults for the most derived
// interface, Interfaces every interface it answers for, unless the runtime it plays is
// too old to have one.
template<typename Self, typename Base, typename... Interfaces>
class Object : public quillorn::platform::win32::ComObject<Self, Base, Interfaces...> {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (refuses(id)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return quillorn::platform::win32::ComObject<Self, Base, Interfaces...>::QueryInterface(id, object);
    }
    virtual ~Object() = default;

protected:
    [[nodiscard]] virtual bool refuses(REFIID) const { return false; }
};

// A response the backend made through the environment.
struct Response {
    int status { 0 };
    std::string reason;
    std::map<std::string, std::string> headers;
    std::string body;
};

class Settings;
class WebView;
class Controller;

// What the stand-in saw, for the test to look at.
struct Record {
    std::wstring user_data_folder;
    std::wstring browser_arguments;
    std::optional<BOOL> browser_extensions;
    std::vector<std::pair<std::string, COREWEBVIEW2_WEB_RESOURCE_CONTEXT>> request_filters;
    std::vector<std::string> navigations;      // Navigate()
    std::vector<std::string> document_scripts; // AddScriptToExecuteOnDocumentCreated()
    std::vector<std::string> posted_messages;  // PostWebMessageAsJson() on the view
    std::vector<std::string> frame_messages;   // PostWebMessageAsJson() on a frame
    std::vector<std::string> launched;         // addresses handed to the system
    int reloads { 0 };
    std::map<std::string, long long> settings; // put_X(value) as "X"
    RECT bounds {};
    bool allow_external_drop { true };
};

// The stand-in runtime: its factory and its launcher, for use_web_view_runtime().
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    [[nodiscard]] quillorn::platform::win32::WebViewRuntime web_view_runtime();
    Record record;
    ComPtr<WebView> web_view;
    ComPtr<Controller> controller;
    ComPtr<ICoreWebView2Environment> environment;
    // Interfaces the runtime pretends not to have (an older runtime).
    std::vector<IID> missing;
    [[nodiscard]] bool lacks(REFIID id) const;
};

// The events a page would cause, raised as the runtime would raise them.
struct NavigationOutcome {
    bool cancelled { false };
};
[[nodiscard]] NavigationOutcome navigate(Runtime&, const std::string& address, bool user_initiated, bool nested_frame);
struct NewWindowOutcome {
    bool handled { false };
    bool window_given { false };
};
[[nodiscard]] NewWindowOutcome request_new_window(Runtime&, const std::string& address, bool user_initiated);
// Starts the request; the answer comes later, through the loop's messages. A fault
// makes the runtime fail to give the handler one of the things it asks for.
enum class RequestFault {
    None,
    Address,  // the request's get_Uri fails
    Deferral, // the arguments' GetDeferral fails
};
struct PendingRequest {
    ComPtr<IUnknown> arguments;
    std::shared_ptr<std::optional<Response>> response;
    std::shared_ptr<bool> completed;
};
[[nodiscard]] PendingRequest request(Runtime&, const std::string& address, RequestFault = RequestFault::None);
[[nodiscard]] bool download_cancelled(Runtime&, const std::string& address);
[[nodiscard]] COREWEBVIEW2_PERMISSION_STATE permission_answer(Runtime&, COREWEBVIEW2_PERMISSION_KIND);
void fail_render_process(Runtime&);
// A new document starting to load in the main frame at `address`.
void load_document(Runtime&, const std::string& address);
// The browser's context menu over a target, its items by their names ("|" for a
// separator); what the backend left of it, or that it showed none.
struct ContextMenuOutcome {
    bool handled { false };
    std::vector<std::string> items;
};
[[nodiscard]] ContextMenuOutcome open_context_menu(Runtime&, const std::vector<std::string>& items, bool has_selection, bool is_editable);
// A message from the main frame's document at `source`, or from a nested frame's.
void post_message(Runtime&, const std::string& source, const std::string& message, bool nested_frame);

} // namespace webview2_stand_in
