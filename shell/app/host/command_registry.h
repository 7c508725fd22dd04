#pragma once

// The host commands the page may name, each with its handler. The bridge checks the
// caller and the grant; the registry only finds the handler and runs it.

#include "result.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace quillorn {

using Json = nlohmann::ordered_json;

struct CommandCall {
    std::string_view command;
    std::string_view window_label; // the window whose page called
    const Json& args;              // always an object
};

using CommandHandler = std::function<Result<Json>(const CommandCall&)>;

// A handler that answers later: it calls the reply exactly once, on the event loop's
// thread, possibly after it has returned. The call's views (command, window label, args)
// are only valid until it returns: copy what is needed later.
using CommandReply = std::function<void(Result<Json>)>;
using AsyncCommandHandler = std::function<void(const CommandCall&, CommandReply)>;

class CommandRegistry {
public:
    // Commands are named "service.command", such as "store.get".
    void add(std::string command, CommandHandler);
    // For commands whose answer waits on something outside the process (a desktop
    // service over D-Bus, say): the event loop runs on meanwhile.
    void add_async(std::string command, AsyncCommandHandler);
    // Answers every command of a service that has no handler of its own.
    void add_service_fallback(std::string service, CommandHandler);

    // Runs the command's handler; reply is called once, at once for a plain handler,
    // later for one added with add_async.
    void dispatch(const CommandCall&, CommandReply reply) const;
    // For plain handlers only: an asynchronous command is refused here.
    [[nodiscard]] Result<Json> dispatch(const CommandCall&) const;

private:
    std::map<std::string, CommandHandler, std::less<>> m_handlers;
    std::map<std::string, AsyncCommandHandler, std::less<>> m_async_handlers;
    std::map<std::string, CommandHandler, std::less<>> m_fallbacks;
};

// The service part of "service.command".
[[nodiscard]] std::string_view service_of(std::string_view command);

// Argument readers for handlers: each fails with a message naming the argument.
[[nodiscard]] Result<std::string> string_argument(const Json& args, std::string_view name);
[[nodiscard]] Result<std::int64_t> integer_argument(const Json& args, std::string_view name);

} // namespace quillorn
