// The WebView2 backend against the stand-in runtime (tests/webview2/): what it asked of
// the web view, the responses it made, the navigations it cancelled, the calls it refused.
// The cases both backends share come from tests/shared/web-view-cases.json, which the
// WebKitGTK app's tests read as well.

#include "app_identity.h"
#include "asset_catalogue.h"
#include "asset_server.h"
#include "command_registry.h"
#include "event_hub.h"
#include "event_loop.h"
#include "host_bridge.h"
#include "host_services.h"
#include "ui_thread_win32.h"
#include "webview2/stand_in.h"
#include "window.h"
#include "window_icons.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>

namespace quillorn {
namespace {

using Json = nlohmann::json;
namespace stand_in = webview2_stand_in;

// Kept as a std::string so that the tests can append paths to it.
const std::string origin { app_origin };
// The key the bridge is built with. The bridge test's wrong key differs from it in the last
// character alone.
const std::string invoke_key = "k0Rr3ct-Inv0ke-K3y.20";

// Parsed on the first call and kept until the process ends, so references to its rows stay valid
// in the tests. A missing or malformed file makes the parse throw, which fails the calling test.
const Json& shared_cases()
{
    static const Json cases = [] {
        std::ifstream file(std::string(QUILLORN_SOURCE_DIR) + "/tests/shared/web-view-cases.json");
        return Json::parse(file);
    }();
    return cases;
}

// The text to look for must not be empty, since an empty one is found at each position and the
// search would not end.
std::string replace_all(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Fills in the placeholder of the shared cases, which cannot know the app's origin:
// "{origin}/courses/7" becomes the origin followed by /courses/7.
std::string with_origin(const std::string& text)
{
    return replace_all(text, "{origin}", origin);
}

// One loop for the whole process, made on first use and shared by the windows of all tests here.
// What one test leaves in it, such as a quit message, the next would find.
platform::EventLoop& loop()
{
    static auto made = platform::EventLoop::create(package_name, product_name);
    return **made;
}

// The inner size, then the least inner size. The DPI test at the end checks both pairs, scaled, so
// a change here has to be made there too.
platform::WindowSettings window_settings()
{
    return { "main", "Quillorn", { 1200, 800 }, { 800, 600 }, window_icons(), std::string(page_background_colour) };
}

// One window with its web view on the stand-in runtime, and the host bridge behind it.
struct Subject {
    // The order of these members matters. They are destroyed from the last to the first, so the
    // window goes before the server, the bridge and the runtime that its callbacks use.
    stand_in::Runtime runtime;
    CommandRegistry registry;
    EventHub events;
    // Built with the registry while that is still empty; the constructor's body adds the commands
    // afterwards.
    HostBridge bridge { invoke_key, registry };
    AssetServer server { embedded_asset_catalogue(), origin, std::string(content_security_policy) };
    std::unique_ptr<platform::Window> window;
    // Stays empty when the window was made. The tests print it when the window is null.
    std::string creation_error;
    // Counts the calls of the host channel's last callback, which reports that a new document took
    // the old one's place.
    int pages_replaced { 0 };

    // The argument lists the interfaces the runtime is to deny having, which makes it pass for an
    // older one. By default it lacks none.
    Subject(std::vector<IID> missing = {})
    {
        // Has to be set before the window is created, as the backend asks for its interfaces while
        // it starts.
        runtime.missing = std::move(missing);
        register_app_service(registry, events, { "Quillorn", "0.1.0", "com.quillorn.app", "test", "none" });
        platform::win32::use_web_view_runtime(runtime.web_view_runtime());
        platform::WebViewSettings settings;
        settings.data_directory = L"C:\\quillorn-test\\web-data";
        settings.cache_directory = L"C:\\quillorn-test\\web-cache";
        // This callback and those of the host channel hold this, so a Subject must stay where it
        // was built for as long as its window lives.
        settings.private_origin = { std::string(app_scheme), origin, [this](std::string_view address) { return server.respond(address); } };
        settings.first_address = origin + "/";
        settings.document_start_scripts.push_back("window.pageScript = 1;");
        settings.host_channel = platform::HostChannel {
            bridge.relay_script(),
            [this](const platform::HostCall& call, platform::HostChannel::Reply reply) {
                // The origin and the frame are passed on unjudged, and refusing a call is left to
                // the bridge. "main" is the window's name from window_settings.
                bridge.handle_call({ call.origin, call.from_main_frame, "main", call.message }, std::move(reply));
            },
            [this] { ++pages_replaced; },
        };
        // A constructor cannot return the failure, so it is kept as text and each test asserts on
        // the window before going on.
        auto created = platform::Window::create(loop(), window_settings(), std::move(settings));
        if (created)
            window = std::move(*created);
        else
            creation_error = created.error();
    }
};

// Makes one request and waits for its answer. The backend finishes through the UI thread's
// messages, so they have to be pumped until the deferral is completed. Without a response the test
// is marked as failed and gets an empty one, so that the caller can go on comparing.
stand_in::Response answer(Subject& subject, const std::string& address)
{
    auto pending = stand_in::request(subject.runtime, address);
    EXPECT_TRUE(platform::win32::pump_messages_until([&] { return *pending.completed; }));
    EXPECT_TRUE(pending.response->has_value()) << "no response for " << address;
    return pending.response->value_or(stand_in::Response {});
}

TEST(WebView2Backend, StartsTheWebViewWithTheShellsSettings)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    const auto& record = subject.runtime.record;
    EXPECT_EQ(record.browser_arguments,
        L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required");
    // The optional is empty when the backend's options do not offer the extension setting at all,
    // so this tells "switched off" from "not said".
    EXPECT_EQ(record.browser_extensions, std::optional<BOOL>(FALSE));
    EXPECT_EQ(record.user_data_folder, L"C:\\quillorn-test\\web-data");
    ASSERT_EQ(record.request_filters.size(), 1u);
    EXPECT_EQ(record.request_filters[0].first, origin + "/*");
    EXPECT_EQ(record.request_filters[0].second, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // Exactly one navigation: the start page must not be loaded twice.
    EXPECT_EQ(record.navigations, std::vector<std::string> { origin + "/" });
    EXPECT_FALSE(record.allow_external_drop);

    // Holds each setting the backend may touch. As the maps are compared whole, a setting that is
    // left out, added or given another value fails the test.
    const std::map<std::string, long long> expected {
        { "IsScriptEnabled", 1 }, { "IsWebMessageEnabled", 1 }, { "AreDefaultScriptDialogsEnabled", 1 },
        { "IsStatusBarEnabled", 0 }, { "AreDevToolsEnabled", 0 }, { "IsZoomControlEnabled", 0 }, { "IsPinchZoomEnabled", 0 },
        { "AreBrowserAcceleratorKeysEnabled", 0 }, { "HiddenPdfToolbarItems", 0x1fff }, { "DefaultBackgroundColor", 0xf9fafb },
    };
    EXPECT_EQ(record.settings, expected);

    // Every script runs in the private origin's main frame only; the bridge's key is in one.
    const std::string guard = "if (window === window.top && window.location.origin === \"" + origin + "\")";
    ASSERT_FALSE(record.document_scripts.empty());
    int with_key = 0;
    for (const auto& script : record.document_scripts) {
        // Searching backwards from position 0 can match at the start alone, so this means "begins
        // with the guard". A guard further down would let the lines above it run in other pages.
        EXPECT_EQ(script.rfind(guard, 0), 0u) << script.substr(0, 120);
        // The comparison adds 1 for a script that contains the key and 0 for the others.
        with_key += script.find(invoke_key) != std::string::npos;
    }
    EXPECT_EQ(with_key, 1);
}

// Each row takes one interface away, from the settings, the controller or the view, and creation
// has to fail with an error that names it. A new Subject is needed each time, because the
// interfaces are asked for during the start.
TEST(WebView2Backend, AnOlderRuntimeEndsTheStartNamingWhatItLacks)
{
    struct Case {
        IID missing;
        const char* name;
    };
    for (auto [missing, name] : { Case { IID_ICoreWebView2Settings7, "ICoreWebView2Settings7" }, Case { IID_ICoreWebView2_11, "ICoreWebView2_11" },
             Case { IID_ICoreWebView2Controller4, "ICoreWebView2Controller4" }, Case { IID_ICoreWebView2_4, "ICoreWebView2_4" },
             Case { IID_ICoreWebView2Controller2, "ICoreWebView2Controller2" }, Case { IID_ICoreWebView2Settings3, "ICoreWebView2Settings3" },
             Case { IID_ICoreWebView2Settings5, "ICoreWebView2Settings5" } }) {
        Subject subject({ missing });
        EXPECT_FALSE(subject.window) << name;
        EXPECT_NE(subject.creation_error.find(std::string("older than build 1264: it lacks ") + name), std::string::npos) << subject.creation_error;
    }
}

TEST(WebView2Backend, AnswersTheSharedRequestsThroughTheDeferral)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    std::smatch found;
    // The bundle's file name is read from the start page, so the test need not be changed when the
    // name does.
    std::string document = answer(subject, origin + "/").body;
    ASSERT_TRUE(std::regex_search(document, found, std::regex("src=\"(/assets/[^\"]+\\.js)\""))) << document;
    // The group holds the path from its leading slash, such as /assets/app.js, which is why it can
    // be appended to the origin below.
    const std::string bundle = found[1];

    for (const auto& row : shared_cases()["requests"]) {
        std::string path = replace_all(row["path"].get<std::string>(), "{bundle}", bundle);
        SCOPED_TRACE(path);
        auto response = answer(subject, origin + path);
        EXPECT_EQ(response.status, row["status"].get<int>());
        EXPECT_EQ(response.headers["Content-Type"], row["contentType"].get<std::string>());
        EXPECT_EQ(response.headers["Access-Control-Allow-Origin"], origin);
        if (row["policy"].get<bool>()) {
            // A SHA-256 hash has 32 bytes, which base64 writes as 43 characters and one "=". The
            // policy must therefore allow at least one script by its hash.
            EXPECT_TRUE(std::regex_search(response.headers["Content-Security-Policy"], std::regex("script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='")))
                << response.headers["Content-Security-Policy"];
        } else {
            // Asked with count, because reading the header with [] would insert an empty entry and
            // upset the size checked below.
            EXPECT_EQ(response.headers.count("Content-Security-Policy"), 0u);
        }
        // Content type, allowed origin and, where the row has one, the policy. An extra header
        // fails here.
        EXPECT_EQ(response.headers.size(), row["policy"].get<bool>() ? 3u : 2u);
        EXPECT_FALSE(response.body.empty());
    }
}

TEST(WebView2Backend, AnswersManyRequestsAtOnceFromItsWorkers)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    std::vector<stand_in::PendingRequest> pending;
    // All 40 requests are made before a message is pumped, so none can be completed through the
    // queue until the last has been made. Even ones ask for the manifest, odd ones for a page.
    for (int index = 0; index < 40; ++index)
        pending.push_back(stand_in::request(subject.runtime, origin + (index % 2 ? "/courses/7" : "/manifest.json")));
    // Asserted, since the loop below reads each response without checking that it is there.
    ASSERT_TRUE(platform::win32::pump_messages_until([&] {
        return std::ranges::all_of(pending, [](const auto& one) { return *one.completed; });
    }));
    // Each answer is checked against its own request, which shows answers that were swapped:
    // number 0 must be JSON and number 1 HTML.
    for (std::size_t index = 0; index < pending.size(); ++index)
        EXPECT_EQ((*pending[index].response)->headers["Content-Type"], index % 2 ? "text/html" : "application/json");
}

// The runtime sends a request on to the network when its handler neither answers it nor
// takes its deferral, and here that would be under the app's own host name.
TEST(WebView2Backend, ARequestWithoutAnAddressOrADeferralIsStillAnsweredAtOnce)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    const std::string address = origin + "/manifest.json";
    // Asked of the server directly, so the second row compares the backend's answer with the
    // source it comes from.
    const AssetResponse served = subject.server.respond(address);
    // With an empty asset the body comparison would prove nothing.
    ASSERT_FALSE(served.body.empty());
    using Headers = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        stand_in::RequestFault fault;
        int status;
        std::string reason;
        Headers headers;
        std::string body;
    };
    const Case cases[] {
        { "no address: an empty refusal", stand_in::RequestFault::Address, 400, "Bad Request", { { "Access-Control-Allow-Origin", origin } }, "" },
        { "no deferral: the asset server's own answer", stand_in::RequestFault::Deferral, 200, "OK", Headers(served.headers.begin(), served.headers.end()),
            served.body },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto pending = stand_in::request(subject.runtime, address, row.fault);
        // Within the handler: without a deferral there is no later.
        if (!pending.response->has_value()) {
            // Not an assertion, so that the other row still runs.
            ADD_FAILURE() << "the handler returned without an answer";
            continue;
        }
        const auto& response = **pending.response;
        EXPECT_EQ(response.status, row.status);
        EXPECT_EQ(response.reason, row.reason);
        // Compared whole: the refusal carries the allowed origin and no other header.
        EXPECT_EQ(response.headers, row.headers);
        EXPECT_EQ(response.body, row.body);
    }
}

TEST(WebView2Backend, NavigationsFollowTheSharedRule)
{
    for (const auto& row : shared_cases()["navigations"]) {
        SCOPED_TRACE(row["name"].get<std::string>());
        // A window each: the launch gate counts every launch.
        Subject subject;
        ASSERT_TRUE(subject.window) << subject.creation_error;
        // The nested rows go to the frame navigation event, the others to the main one, so both
        // handlers are held to the same list.
        auto outcome = stand_in::navigate(subject.runtime, with_origin(row["address"]), row["gesture"], row["frame"] == "nested");
        EXPECT_EQ(outcome.cancelled, !row["proceeds"].get<bool>());
        // No entry or one. Comparing the whole list also shows an address launched twice, or
        // launched when the row says none should be.
        std::vector<std::string> launched;
        if (!row["launched"].is_null())
            launched.push_back(row["launched"]);
        EXPECT_EQ(subject.runtime.record.launched, launched);
    }
}

TEST(WebView2Backend, NewWindowsAreRefusedAndOnlyTheStudentsLinksLeave)
{
    for (const auto& row : shared_cases()["newWindows"]) {
        SCOPED_TRACE(row["name"].get<std::string>());
        Subject subject;
        ASSERT_TRUE(subject.window) << subject.creation_error;
        auto outcome = stand_in::request_new_window(subject.runtime, row["address"], row["gesture"]);
        // Handled without a window given means that the runtime opens no window of its own and the
        // page gets none from the host.
        EXPECT_TRUE(outcome.handled);
        EXPECT_FALSE(outcome.window_given);
        std::vector<std::string> launched;
        if (!row["launched"].is_null())
            launched.push_back(row["launched"]);
        EXPECT_EQ(subject.runtime.record.launched, launched);
    }
}

TEST(WebView2Backend, CancelsDownloadsAndDeniesPermissions)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    EXPECT_TRUE(stand_in::download_cancelled(subject.runtime, "https://example.org/file.exe"));
    // The recorded state starts as DEFAULT, so a handler that does nothing fails this as well.
    for (auto kind : { COREWEBVIEW2_PERMISSION_KIND_CAMERA, COREWEBVIEW2_PERMISSION_KIND_GEOLOCATION, COREWEBVIEW2_PERMISSION_KIND_NOTIFICATIONS })
        EXPECT_EQ(stand_in::permission_answer(subject.runtime, kind), COREWEBVIEW2_PERMISSION_STATE_DENY) << kind;
}

TEST(WebView2Backend, ReloadsACrashedPageOnceThenLeavesTheLoopAlone)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    const auto& crash_loop = shared_cases()["crashLoop"];
    for (int crash = 0; crash < crash_loop["crashes"].get<int>(); ++crash)
        stand_in::fail_render_process(subject.runtime);
    EXPECT_EQ(subject.runtime.record.reloads, crash_loop["reloads"].get<int>());
}

TEST(WebView2Backend, BridgeCallsPassOnlyTheSharedChecks)
{
    for (const auto& row : shared_cases()["bridge"]) {
        SCOPED_TRACE(row["name"].get<std::string>());
        Subject subject;
        ASSERT_TRUE(subject.window) << subject.creation_error;
        // The key is added below, and a row that says neither "right" nor "wrong" sends a call
        // without one.
        Json call { { "command", row["command"] }, { "args", nullptr } };
        if (row["key"] == "right")
            call["key"] = invoke_key;
        else if (row["key"] == "wrong")
            call["key"] = "k0Rr3ct-Inv0ke-K3y.21";
        // JSON inside JSON: the backend reads the envelope's id and message, and the bridge then
        // parses the message, which is a string here.
        Json envelope { { "id", 7 }, { "message", call.dump() } };
        bool main_frame = row["mainFrame"];
        // The sender's address has a path behind the origin, as a page's would, so the backend has
        // to cut it down to the origin before the bridge can compare it.
        stand_in::post_message(subject.runtime, with_origin(row["origin"]) + "/courses/7", envelope.dump(), !main_frame);

        // The answer must go back to the frame that called. A reply to a nested frame sent to the
        // main page would leave this list empty.
        const auto& replies = main_frame ? subject.runtime.record.posted_messages : subject.runtime.record.frame_messages;
        ASSERT_EQ(replies.size(), 1u);
        auto reply = Json::parse(replies[0]);
        EXPECT_EQ(reply["quillornHost"], "reply");
        EXPECT_EQ(reply["id"], 7);
        // A row holds either the expected answer or the expected refusal. A refused call is still
        // replied to, with its id, so the page is not left waiting.
        if (row.contains("answer")) {
            EXPECT_EQ(reply["ok"], true) << reply.dump();
            EXPECT_EQ(reply["value"], row["answer"]);
        } else {
            EXPECT_EQ(reply["ok"], false);
            EXPECT_EQ(reply["error"], with_origin(row["refusal"]));
        }
    }
}

TEST(WebView2Backend, IgnoresMessagesThatAreNotTheChannels)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    // Nothing at all, text that is not JSON, an id that is a string, a missing message, and an
    // array in place of an object.
    for (const char* message : { "", "not json", "{\"id\":\"7\",\"message\":\"x\"}", "{\"id\":7}", "[1,2]" })
        stand_in::post_message(subject.runtime, origin + "/", message, false);
    // Not even a refusal is sent, since such a message carries no usable call to reply to.
    EXPECT_TRUE(subject.runtime.record.posted_messages.empty());
}

TEST(WebView2Backend, ADocumentFromElsewhereIsReplacedByThePortal)
{
    struct Case {
        const char* what;
        std::string address;
        bool portal_loaded_again;
    };
    const Case cases[] = {
        { "the portal's own page", origin + "/courses/7", false },
        { "about:blank, which no navigation announced", "about:blank", true },
        { "about:srcdoc", "about:srcdoc", true },
        { "a web page", "https://example.org/", true },
        { "a blob: document of the portal", "blob:" + origin + "/0b7c4a57-1f1e-4a57-9f1e-0b7c4a571f1e", true },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Subject subject;
        ASSERT_TRUE(subject.window) << subject.creation_error;
        // The document appears without a navigation being asked for, so what is added to the list
        // below comes from the backend's reaction.
        stand_in::load_document(subject.runtime, test.address);
        // The first entry is the window's own start; a replaced document adds the same address
        // again.
        std::vector<std::string> expected { origin + "/" };
        if (test.portal_loaded_again)
            expected.push_back(origin + "/");
        EXPECT_EQ(subject.runtime.record.navigations, expected);
        // Whatever the document, the old one's listeners in the host are gone.
        EXPECT_EQ(subject.pages_replaced, 1);
    }
}

TEST(WebView2Backend, TheContextMenuKeepsOnlyTheEditingItems)
{
    struct Case {
        const char* what;
        std::vector<std::string> items;
        bool has_selection;
        bool is_editable;
        std::vector<std::string> left; // empty: no menu at all
    };
    // In the first row the emoji, undo, redo and inspect items go. Of the separators only the one
    // between paste and selectAll stays, because the others would be left at an edge or next to
    // one another. Without a selection, cut and copy go too, as the second row shows.
    const Case cases[] = {
        { "a text field with a selection", { "emoji", "|", "undo", "redo", "|", "cut", "copy", "paste", "|", "selectAll", "|", "inspectElement" }, true, true,
            { "cut", "copy", "paste", "|", "selectAll" } },
        { "an empty text field", { "emoji", "|", "cut", "copy", "paste", "pasteAndMatchStyle", "|", "selectAll" }, false, true, { "paste", "|", "selectAll" } },
        { "selected page text", { "copy", "|", "print", "|", "inspectElement" }, true, false, { "copy" } },
        { "a plain area of the page", { "back", "forward", "reload", "|", "saveAs", "print", "|", "inspectElement" }, false, false, {} },
        { "a link", { "openLinkInNewWindow", "copyLinkLocation", "|", "inspectElement" }, false, false, {} },
        { "an image", { "saveImageAs", "copyImage", "copyImageLocation" }, false, false, {} },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Subject subject;
        ASSERT_TRUE(subject.window) << subject.creation_error;
        auto outcome = stand_in::open_context_menu(subject.runtime, test.items, test.has_selection, test.is_editable);
        // When nothing is left the event is marked as handled, which keeps the runtime from
        // showing an empty menu. The items are then not compared.
        EXPECT_EQ(outcome.handled, test.left.empty());
        if (!test.left.empty())
            EXPECT_EQ(outcome.items, test.left);
    }
}

TEST(WebView2Backend, ASessionEndingRunsTheExitStepsOnceAsClosingWould)
{
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    // Found by its class name, whatever its title.
    HWND window = FindWindowW(L"QuillornMainWindow", nullptr);
    ASSERT_TRUE(window);
    int exit_steps_run = 0;
    loop().on_session_end([&exit_steps_run] { ++exit_steps_run; });

    struct Step {
        const char* what;
        UINT message;
        WPARAM ending;
        int runs_after;
    };
    // The steps build on each other: runs_after is the total so far, so the last row's 1 shows
    // that a second message does not run the exit steps again.
    const Step steps[] = {
        { "asked whether the session may end", WM_QUERYENDSESSION, 0, 0 },
        { "the session goes on after all", WM_ENDSESSION, FALSE, 0 },
        { "the session ends", WM_ENDSESSION, TRUE, 1 },
        { "told again", WM_ENDSESSION, TRUE, 1 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // The window belongs to this thread, so the call returns after the message has been dealt
        // with and the count can be read at once.
        LRESULT answer = SendMessageW(window, step.message, step.ending, ENDSESSION_LOGOFF);
        if (step.message == WM_QUERYENDSESSION)
            EXPECT_EQ(answer, TRUE) << "the app must not hold up the session's end";
        EXPECT_EQ(exit_steps_run, step.runs_after);
    }
    // And the loop is told to end, as when the window closes.
    MSG quit {};
    // Also takes the message out of the queue. The loop is shared, and a quit left behind would
    // reach the next test that pumps messages.
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A picture of the window for people to look at; no check reads it.
void save_picture(HWND window, const std::string& path)
{
    RECT frame {};
    GetWindowRect(window, &frame);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO format {};
    // A positive height means rows from the bottom up, the order a BMP file uses, so the pixels
    // can be written as they are.
    format.bmiHeader = { sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Copies from the screen and not from the window, so the frame is included, and so is whatever
    // covers it.
    BitBlt(memory, 0, 0, width, height, screen, frame.left, frame.top, SRCCOPY);
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(memory, old);
    // Rows are padded to a multiple of four bytes: 1201 pixels take 3603 bytes, and (3603 + 3) &
    // ~3 gives 3604.
    DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
    // The last field is where the pixels begin, behind both headers: 14 + 40 = 54 bytes.
    BITMAPFILEHEADER file { 0x4d42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + row * height), 0, 0,
        sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) };
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&format.bmiHeader), sizeof format.bmiHeader);
    out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(row) * height);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Run by tests/windows/window_dpi_test.sh, which sets the prefix's DPI first.
TEST(WindowOnWine, SizeMinimumAndIconFollowTheScale)
{
    const char* wanted = std::getenv("QUILLORN_EXPECTED_DPI");
    if (!wanted)
        GTEST_SKIP() << "needs the DPI set by tests/windows/window_dpi_test.sh";
    const int dpi = std::atoi(wanted);
    Subject subject;
    ASSERT_TRUE(subject.window) << subject.creation_error;
    HWND window = FindWindowW(L"QuillornMainWindow", L"Quillorn");
    ASSERT_TRUE(window);
    // Stops if the scale did not take effect, as each size below would then be wrong for the same
    // reason.
    ASSERT_EQ(static_cast<int>(GetDpiForWindow(window)), dpi);

    RECT client {};
    RECT frame {};
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    // At 144 DPI, for example, 1200 x 800 logical pixels are 1800 x 1200 physical ones.
    EXPECT_EQ(client.right, MulDiv(1200, dpi, 96));
    EXPECT_EQ(client.bottom, MulDiv(800, dpi, 96));
    // What the window reports as its logical size, and where the web view sits.
    EXPECT_EQ(subject.window->inner_size().width, 1200);
    EXPECT_EQ(subject.window->inner_size().height, 800);
    EXPECT_EQ(subject.runtime.record.bounds.right, client.right);
    EXPECT_EQ(subject.runtime.record.bounds.bottom, client.bottom);

    // The least size dragging may reach, as an inner size: 800 x 600 at this scale.
    MINMAXINFO limits {};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    // The limit is given for the whole window, so the borders and the title bar, which are outer
    // size less client size, are taken off before comparing. At 144 DPI that must leave 1200 x
    // 900.
    int frame_width = (frame.right - frame.left) - client.right;
    int frame_height = (frame.bottom - frame.top) - client.bottom;
    EXPECT_EQ(limits.ptMinTrackSize.x - frame_width, MulDiv(800, dpi, 96));
    EXPECT_EQ(limits.ptMinTrackSize.y - frame_height, MulDiv(600, dpi, 96));

    // The icons at the system's sizes for this scale, with alpha.
    struct Case {
        WPARAM which;
        int metric;
    };
    for (auto [which, metric] : { Case { ICON_BIG, SM_CXICON }, Case { ICON_SMALL, SM_CXSMICON } }) {
        auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, which, 0));
        ASSERT_TRUE(icon) << which;
        ICONINFO parts {};
        // GetIconInfo makes new copies of both bitmaps, which is why they are deleted at the end
        // of each pass; the icon itself stays the window's.
        ASSERT_TRUE(GetIconInfo(icon, &parts));
        BITMAP colour {};
        GetObjectW(parts.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmWidth, GetSystemMetricsForDpi(metric, dpi)) << which;
        EXPECT_EQ(colour.bmBitsPixel, 32) << which;
        DeleteObject(parts.hbmColor);
        DeleteObject(parts.hbmMask);
    }

    if (const char* picture = std::getenv("QUILLORN_WINDOW_PICTURE")) {
        // Lets the window paint before it is copied. The check only looks at the queue, and leaves
        // taking messages out to the pump.
        platform::win32::pump_messages_until([] {
            MSG waiting;
            return !PeekMessageW(&waiting, nullptr, 0, 0, PM_NOREMOVE);
        });
        save_picture(window, picture);
    }
}

} // namespace
} // namespace quillorn
