/*
 * Takes a host call as text, checks it and hands it to the command registry. The checks go from
 * the caller's origin and frame over the shape of the message to the key, the command name, the
 * grant and the arguments; the first that fails answers with an error and nothing is dispatched.
 * The other functions build the scripts for the page's side of the bridge.
 */
#include "host_bridge.h"

#include "app_identity.h"
#include "bridge_scripts.h"
#include "host_grant.h"
#include "json_limits.h"
#include "key_value_store.h"
#include "script_string.h"

#include <limits>
#include <memory>
#include <optional>

namespace quillorn {

HostBridge::HostBridge(std::string invoke_key, const CommandRegistry& registry)
    : m_invoke_key(std::move(invoke_key))
    , m_registry(registry)
{
}

std::string HostBridge::page_script()
{
    return page_bridge_script;
}

std::string HostBridge::state_script(std::optional<bool> session_token_stored)
{
    // An empty optional is written as null, which the page can tell apart from false.
    const char* stored = !session_token_stored ? "null" : *session_token_stored ? "true" : "false";
    // A property defined this way is neither writable nor configurable, and the frozen object
    // cannot be altered either. Running the script twice in one document would throw a TypeError.
    return std::string("Object.defineProperty(window, '__QUILLORN_HOST_STATE__', { value: Object.freeze({ sessionTokenStored: ") + stored + " }) });\n";
}

std::string HostBridge::relay_script() const
{
    return "const invokeKey = " + script_string_literal(m_invoke_key) + ";\n" + channel_relay_script;
}

namespace {

// Deep enough for a store's defaults at its own limit inside the call and its arguments.
// Copying or writing a value recurses once per level, so a deeper call is refused before
// any of it is built.
constexpr std::size_t max_host_call_depth = store_limits::max_file_depth + 2;

std::string answer_text(const Json& answer)
{
    // By default dump throws on invalid UTF-8. This runs after reply_once has marked the call as
    // answered, so an exception here would leave the caller without a reply; replacing the bad
    // bytes avoids that.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

void HostBridge::handle_call(const IncomingCall& incoming, Reply reply) const
{
    if (incoming.origin != app_origin)
        return reply(Error { "host calls are accepted only from " + std::string(app_origin) });
    if (!incoming.from_main_frame)
        return reply(Error { "host calls are accepted only from the window's main frame" });

    // Depth is the limit that matters here; the second one is set to the largest possible value.
    auto parsed = parse_json_within(incoming.message, { max_host_call_depth, std::numeric_limits<std::size_t>::max() });
    if (!parsed || !parsed->is_object())
        return reply(Error { "a host call must be a JSON object nesting at most " + std::to_string(max_host_call_depth) + " levels" });
    const Json& call = *parsed;
    auto key = call.find("key");
    if (key == call.end() || !key->is_string() || key->get<std::string>() != m_invoke_key)
        return reply(Error { "invalid invoke key" });
    auto command = call.find("command");
    if (command == call.end() || !command->is_string())
        return reply(Error { "a host call must name its command" });
    std::string name = command->get<std::string>();
    // The label and origin come from the incoming call's own fields, not from its JSON, so the
    // message cannot claim another window's rights.
    if (!grant_allows(incoming.window_label, incoming.origin, name))
        return reply(Error { "command " + name + " is not allowed" });

    auto args = call.find("args");
    const Json no_arguments = Json::object();
    if (args != call.end() && !args->is_null() && !args->is_object())
        return reply(Error { "the arguments of a host call must be an object" });
    // Missing and null arguments both become an empty object, so handlers can rely on getting an
    // object. The reference is bound to a named local, which lives until this function returns.
    const Json& arguments = (args == call.end() || args->is_null()) ? no_arguments : *args;

    // Exactly one reply, whatever the handler does; no exception may travel on into the
    // platform's callback.
    auto replied = std::make_shared<bool>(false);
    // The reply may be copied, and the copies share one flag through the pointer. If a handler
    // answers and then throws, its answer stands and the error from the catch block is dropped.
    auto reply_once = [replied, reply, name](Result<Json> answer) {
        if (*replied)
            return;
        *replied = true;
        if (!answer)
            return reply(Error { answer.error() });
        reply(answer_text(*answer));
    };
    try {
        m_registry.dispatch({ name, incoming.window_label, arguments }, reply_once);
    } catch (const std::exception& failure) {
        reply_once(Error { "command " + name + " failed: " + failure.what() });
    }
}

Result<std::string> HostBridge::handle_call(const IncomingCall& incoming) const
{
    // Shared, so that a reply arriving after this returned writes into nothing that is gone.
    auto answer = std::make_shared<std::optional<Result<std::string>>>();
    handle_call(incoming, [answer](Result<std::string> given) { *answer = std::move(given); });
    // An asynchronous command that replies before its handler returns has filled the answer by
    // now; one still waiting gets this error.
    if (!*answer)
        return Error { "the command answers only asynchronously" };
    return std::move(**answer);
}

} // namespace quillorn
