/*
 * Connects a relay script in an isolated script world with the host, in both directions.
 * install_host_channel injects the script and registers its message handler; each call reaches
 * answer_call, which unpacks it into a HostCall, and the callback given to handle_call settles the
 * script's promise, at once or later. post_to_host_channel goes the other way by evaluating a call
 * in the same world.
 */
#include "host_channel_gtk.h"

#include "script_string.h"

#include <memory>
#include <string>

namespace quillorn::platform::gtk {

namespace {

// Injection, handler registration and evaluation must all name this world, or the relay finds no
// handler and host messages find no receiver.
constexpr char host_channel_world[] = "quillorn-host-channel";
// Must match the name the transport below spells out after messageHandlers.
constexpr char host_channel_handler[] = "quillornHost";

// Placed in front of the application's relay script. It stamps the calling document's
// origin and frame itself, so a page cannot claim other ones.
constexpr char host_channel_transport[] = R"JS(
const postToHost = (message) => window.webkit.messageHandlers.quillornHost.postMessage({
  origin: window.location.origin,
  mainFrame: window === window.top,
  message: String(message),
});
)JS";

// For values the JSC calls here return with a reference the caller owns.
struct JscValueDeleter {
    void operator()(JSCValue* value) const { g_object_unref(value); }
};
using JscValuePointer = std::unique_ptr<JSCValue, JscValueDeleter>;

// A missing or non-string property gives an empty string, where plain conversion would turn a
// missing one into the text "undefined".
std::string string_property(JSCValue* object, const char* name)
{
    JscValuePointer property { jsc_value_object_get_property(object, name) };
    if (!jsc_value_is_string(property.get()))
        return {};
    char* text = jsc_value_to_string(property.get());
    std::string value = text;
    g_free(text);
    return value;
}

void answer_call(JSCValue* value, WebKitScriptMessageReply* reply, const HostChannel& channel)
{
    // A value that is no object leaves the call as constructed, but it still goes to handle_call,
    // so the sender can get an answer.
    HostCall call;
    if (jsc_value_is_object(value)) {
        call.origin = string_property(value, "origin");
        call.message = string_property(value, "message");
        JscValuePointer main_frame { jsc_value_object_get_property(value, "mainFrame") };
        // The type is tested first, so a truthy value such as the string "false" does not count as
        // the main frame.
        call.from_main_frame = jsc_value_is_boolean(main_frame.get()) && jsc_value_to_boolean(main_frame.get());
    }
    // The answer may come after this returns: the reply and the script context it
    // answers in are kept until then.
    webkit_script_message_reply_ref(reply);
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    // The callback holds plain pointers and releases both references at its end, so it must be
    // called exactly once: a second call would use released objects, and without one the promise
    // stays pending.
    channel.handle_call(call, [reply, context](Result<std::string> answer) {
        if (!answer) {
            webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
        } else {
            JscValuePointer text { jsc_value_new_string(context, answer->c_str()) };
            webkit_script_message_reply_return_value(reply, text.get());
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    });
}

} // namespace

void install_host_channel(WebKitUserContentManager* content_manager, const HostChannel& channel, const char* const* allow_list)
{
    // The function wrapper gives the bridge script postToHost without making it a global. The line
    // break before the closing brace keeps a final // comment in that script from swallowing it.
    std::string source = std::string("(() => {") + host_channel_transport + channel.bridge_script + "\n})();";
    WebKitUserScript* script = webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, host_channel_world, allow_list, nullptr);
    webkit_user_content_manager_add_script(content_manager, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_manager, host_channel_handler, host_channel_world);
    // The part after the two colons limits the signal to messages for this handler.
    g_signal_connect(content_manager, (std::string("script-message-with-reply-received::") + host_channel_handler).c_str(),
        G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, const HostChannel* channel) -> gboolean {
            answer_call(value, reply, *channel);
            // Tells WebKit the message is taken, even if its answer is still to come.
            return TRUE;
        }),
        const_cast<HostChannel*>(&channel));
}

void post_to_host_channel(WebKitWebView* web_view, std::string_view message)
{
    // The typeof test makes this a no-op in a document where the relay has not run. Because the
    // bridge script runs inside a function, it has to put receiveFromHost on the world's global
    // object to be found here.
    std::string script = "typeof receiveFromHost === 'function' && receiveFromHost(" + script_string_literal(message) + ");";
    webkit_web_view_evaluate_javascript(web_view, script.c_str(), static_cast<gssize>(script.size()), host_channel_world, nullptr, nullptr, nullptr, nullptr);
}

} // namespace quillorn::platform::gtk
