#include "window_backend_win32.h"

#include "script_string.h"
#include "win32_text.h"

#include <nlohmann/json.hpp>

#include <memory>

namespace quillorn::platform {

using quillorn::win32::wide;
using win32::ComPtr;

namespace {

// How the invoke key stays out of page scripts' reach on WebView2, which has no isolated
// script worlds and lets every script of a page call chrome.webview.postMessage:
//
// - The channel's script is added to run at document creation, so it runs before any
//   script of the page, and only in the private origin's main frame.
// - Everything it will ever call is captured then, while the page can have changed
//   nothing yet: postMessage and addEventListener bound to chrome.webview, the JSON
//   functions, Object.keys. The relay after it resolves `JSON` to the captured functions
//   in this closure, never to the global the page can replace.
// - The key lives only in a constant of the closure. The one text that holds it is built
//   by concatenating strings, with no method of a prototype in between (a page's
//   Array.prototype.join or Object.prototype.toJSON would otherwise see it), and handed
//   straight to the captured postMessage.
// - The shell never trusts the message for where it came from: the origin is taken from
//   the document address WebView2 reports for the message, and only the core web view's
//   own event counts as the main frame; a nested frame's messages arrive through that
//   frame's event and are refused. A page script that posts itself has no key.
//
// Answers and host events come back through PostWebMessageAsJson, which every script of
// the page could listen to; they carry no key.
constexpr char host_channel_transport[] = R"JS(
const webview = window.chrome.webview;
const post = webview.postMessage.bind(webview);
const listen = webview.addEventListener.bind(webview);
const stringify = JSON.stringify;
const parse = JSON.parse;
const keysOf = Object.keys;
const PromiseOfHost = Promise;
const JSON = Object.freeze({
  parse,
  stringify: (value) => {
    if (value === null || typeof value !== 'object') return stringify(value);
    const keys = keysOf(value);
    let text = '{';
    for (let index = 0; index < keys.length; index += 1) {
      if (value[keys[index]] === undefined) continue;
      if (text.length > 1) text += ',';
      text += stringify(keys[index]) + ':' + stringify(value[keys[index]]);
    }
    return text + '}';
  },
});
const waiting = new Map();
let nextCall = 1;
const postToHost = (message) => new PromiseOfHost((resolve, reject) => {
  const id = nextCall;
  nextCall += 1;
  waiting.set(id, { resolve, reject });
  post('{"id":' + id + ',"message":' + stringify(String(message)) + '}');
});
listen('message', (event) => {
  const data = event.data;
  if (!data || typeof data !== 'object' || typeof data.quillornHost !== 'string') return;
  if (data.quillornHost === 'event') {
    if (typeof receiveFromHost === 'function') receiveFromHost(String(data.message));
    return;
  }
  const call = waiting.get(data.id);
  if (!call) return;
  waiting.delete(data.id);
  if (data.ok) call.resolve(String(data.value));
  else call.reject(new Error(String(data.error)));
});
)JS";

using Json = nlohmann::json;

// The envelope the transport posts: {"id": n, "message": "..."}.
struct Envelope {
    Json id;
    std::string message;
};

std::optional<Envelope> open_envelope(const std::string& text)
{
    auto parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("id") || !parsed["id"].is_number_integer() || !parsed.contains("message") || !parsed["message"].is_string())
        return std::nullopt;
    return Envelope { parsed["id"], parsed["message"].get<std::string>() };
}

} // namespace

Result<void> Window::Backend::open_host_channel()
{
    if (!settings.host_channel)
        return {};
    auto handle = [this](ICoreWebView2WebMessageReceivedEventArgs* arguments, bool main_frame, auto answer_to) {
        auto envelope = open_envelope(win32::text_of(arguments, &ICoreWebView2WebMessageReceivedEventArgs::TryGetWebMessageAsString));
        if (!envelope)
            return; // not the channel's: nothing to answer
        HostCall call { win32::origin_of(win32::text_of(arguments, &ICoreWebView2WebMessageReceivedEventArgs::get_Source)), main_frame, envelope->message };
        settings.host_channel->handle_call(call, [answer_to, id = envelope->id](Result<std::string> answer) {
            Json reply { { "quillornHost", "reply" }, { "id", id }, { "ok", answer.has_value() } };
            if (answer)
                reply["value"] = *answer;
            else
                reply["error"] = answer.error();
            answer_to(reply.dump(-1, ' ', false, Json::error_handler_t::replace));
        });
    };

    std::string source = "(() => {" + std::string(host_channel_transport) + settings.host_channel->bridge_script + "\n})();";
    add_document_start_script(source);

    EventRegistrationToken token {};
    web_view->add_WebMessageReceived(
        win32::make_handler<ICoreWebView2WebMessageReceivedEventHandler>([this, handle](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* arguments) {
            ComPtr<ICoreWebView2> view = web_view;
            handle(arguments, true, [view](const std::string& reply) { view->PostWebMessageAsJson(wide(reply).c_str()); });
            return S_OK;
        }).Get(),
        &token);

    // Nested frames have a channel of their own; whatever comes through it is refused.
    auto web_view4 = win32::interface_of<ICoreWebView2_4>(web_view);
    if (!web_view4)
        return Error { "the WebView2 Runtime is older than build " + std::string(win32::oldest_runtime_build) + ": it lacks ICoreWebView2_4" };
    web_view4->add_FrameCreated(
        win32::make_handler<ICoreWebView2FrameCreatedEventHandler>([handle](ICoreWebView2*, ICoreWebView2FrameCreatedEventArgs* arguments) {
            ComPtr<ICoreWebView2Frame> frame;
            if (FAILED(arguments->get_Frame(&frame)))
                return S_OK;
            auto frame2 = win32::interface_of<ICoreWebView2Frame2>(frame);
            if (!frame2)
                return S_OK;
            EventRegistrationToken frame_token {};
            frame2->add_WebMessageReceived(
                // The frame is the sender, not captured: the frame holds this handler.
                win32::make_handler<ICoreWebView2FrameWebMessageReceivedEventHandler>([handle](ICoreWebView2Frame* sender, ICoreWebView2WebMessageReceivedEventArgs* message) {
                    auto reply_to = win32::interface_of<ICoreWebView2Frame2>(ComPtr<ICoreWebView2Frame>(sender));
                    handle(message, false, [reply_to](const std::string& reply) {
                        if (reply_to)
                            reply_to->PostWebMessageAsJson(wide(reply).c_str());
                    });
                    return S_OK;
                }).Get(),
                &frame_token);
            return S_OK;
        }).Get(),
        &token);
    return {};
}

void Window::Backend::post_to_page(std::string_view message)
{
    if (!web_view)
        return;
    nlohmann::json event { { "quillornHost", "event" }, { "message", std::string(message) } };
    web_view->PostWebMessageAsJson(wide(event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)).c_str());
}

} // namespace quillorn::platform
