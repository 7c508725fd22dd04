#include "host_bridge.h"

#include "app_identity.h"
#include "bridge_scripts.h"
#include "host_grant.h"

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

std::string HostBridge::relay_script() const
{
    return "const invokeKey = " + Json(m_invoke_key).dump() + ";\n" + channel_relay_script;
}

Result<std::string> HostBridge::handle_call(const IncomingCall& incoming) const
{
    if (incoming.origin != app_origin)
        return Error { "host calls are accepted only from " + std::string(app_origin) };
    if (!incoming.from_main_frame)
        return Error { "host calls are accepted only from the window's main frame" };

    auto call = Json::parse(incoming.message, nullptr, false);
    if (call.is_discarded() || !call.is_object())
        return Error { "a host call must be a JSON object" };
    auto key = call.find("key");
    if (key == call.end() || !key->is_string() || key->get<std::string>() != m_invoke_key)
        return Error { "invalid invoke key" };
    auto command = call.find("command");
    if (command == call.end() || !command->is_string())
        return Error { "a host call must name its command" };
    std::string name = command->get<std::string>();
    if (!grant_allows(incoming.window_label, incoming.origin, name))
        return Error { "command " + name + " is not allowed" };

    auto args = call.find("args");
    const Json no_arguments = Json::object();
    if (args != call.end() && !args->is_null() && !args->is_object())
        return Error { "the arguments of a host call must be an object" };
    const Json& arguments = (args == call.end() || args->is_null()) ? no_arguments : *args;

    // No exception may travel on into the platform's callback.
    try {
        auto answer = m_registry.dispatch({ name, incoming.window_label, arguments });
        if (!answer)
            return Error { answer.error() };
        return answer->dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& failure) {
        return Error { "command " + name + " failed: " + failure.what() };
    }
}

} // namespace quillorn
