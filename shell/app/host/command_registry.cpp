/*
 * Finds the handler for a named command and runs it. The lookup goes from the asynchronous
 * handlers to the plain ones and then to the fallback of the command's service; a name found in
 * none of them gives an error. The argument readers at the end serve the handlers.
 */
#include "command_registry.h"

namespace quillorn {

void CommandRegistry::add(std::string command, CommandHandler handler)
{
    // A second handler under the same name replaces the first without an error; the other two add
    // functions do the same.
    m_handlers.insert_or_assign(std::move(command), std::move(handler));
}

void CommandRegistry::add_async(std::string command, AsyncCommandHandler handler)
{
    m_async_handlers.insert_or_assign(std::move(command), std::move(handler));
}

void CommandRegistry::add_service_fallback(std::string service, CommandHandler handler)
{
    m_fallbacks.insert_or_assign(std::move(service), std::move(handler));
}

void CommandRegistry::dispatch(const CommandCall& call, CommandReply reply) const
{
    if (auto handler = m_async_handlers.find(call.command); handler != m_async_handlers.end()) {
        handler->second(call, std::move(reply));
        return;
    }
    reply(dispatch(call));
}

Result<Json> CommandRegistry::dispatch(const CommandCall& call) const
{
    if (m_async_handlers.contains(call.command))
        return Error { "command " + std::string(call.command) + " answers only asynchronously" };
    // A command's own handler wins over the fallback: with a fallback for "store" and a handler
    // for "store.get", the fallback never sees "store.get".
    if (auto handler = m_handlers.find(call.command); handler != m_handlers.end())
        return handler->second(call);
    if (auto fallback = m_fallbacks.find(service_of(call.command)); fallback != m_fallbacks.end())
        return fallback->second(call);
    return Error { "command " + std::string(call.command) + " not found" };
}

std::string_view service_of(std::string_view command)
{
    // Without a dot, find returns npos and the whole name counts as the service. The result is a
    // view into the caller's text.
    return command.substr(0, command.find('.'));
}

Result<std::string> string_argument(const Json& args, std::string_view name)
{
    auto found = args.find(std::string(name));
    if (found == args.end() || !found->is_string())
        return Error { "the argument \"" + std::string(name) + "\" must be a string" };
    return found->get<std::string>();
}

Result<std::int64_t> integer_argument(const Json& args, std::string_view name)
{
    auto found = args.find(std::string(name));
    // 3.0 is parsed as a floating-point number and refused, although its value is whole.
    if (found == args.end() || !found->is_number_integer())
        return Error { "the argument \"" + std::string(name) + "\" must be a whole number" };
    return found->get<std::int64_t>();
}

} // namespace quillorn
