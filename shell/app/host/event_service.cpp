/*
 * Puts the event hub behind host commands. The handlers read and check their arguments first and
 * reach the hub once those have passed; the first bad argument gives the error. Listening is
 * registered under a service name chosen by the caller, so several services can offer it over one
 * hub. The handlers hold a reference to that hub, which must therefore outlive their use.
 */
#include "host_services.h"

namespace quillorn {

namespace {

// Every command that names an event to listen for or to send goes through here.
Result<std::string> event_name_argument(const Json& args)
{
    auto event = string_argument(args, "event");
    if (!event)
        return Error { event.error() };
    if (!EventHub::is_valid_event_name(*event))
        return Error { "\"" + *event + "\" is not a valid event name" };
    return event;
}

} // namespace

void register_listener_commands(CommandRegistry& registry, EventHub& events, std::string_view service)
{
    std::string prefix = std::string(service) + ".";
    registry.add(prefix + "listen", [&events](const CommandCall& call) -> Result<Json> {
        auto event = event_name_argument(call.args);
        if (!event)
            return Error { event.error() };
        // The window label comes from the call and not from the arguments, so a page listens for
        // its own window. It is copied because the call's view ends with the call. The answer is
        // the id that unlisten asks for.
        return Json(events.listen(std::move(*event), std::string(call.window_label)));
    });
    // An unknown or malformed name has no listener to remove, so it needs no check.
    registry.add(prefix + "unlisten", [&events](const CommandCall& call) -> Result<Json> {
        auto event = string_argument(call.args, "event");
        if (!event)
            return Error { event.error() };
        auto id = integer_argument(call.args, "id");
        if (!id)
            return Error { id.error() };
        // A listener that was not found gives the answer false, not an error.
        return Json(events.unlisten(*event, *id));
    });
}

void register_event_service(CommandRegistry& registry, EventHub& events)
{
    register_listener_commands(registry, events, "event");
    registry.add("event.emit", [&events](const CommandCall& call) -> Result<Json> {
        auto event = event_name_argument(call.args);
        if (!event)
            return Error { event.error() };
        // A missing payload is sent as null. The number of listeners reached is not passed back to
        // the page.
        events.emit(*event, call.args.value("payload", Json(nullptr)));
        return Json(nullptr);
    });
    registry.add("event.emit_to", [&events](const CommandCall& call) -> Result<Json> {
        auto target = string_argument(call.args, "target");
        if (!target)
            return Error { target.error() };
        auto event = event_name_argument(call.args);
        if (!event)
            return Error { event.error() };
        // The target is not compared with the existing windows: a label under which nobody listens
        // reaches no one, and the command still succeeds.
        events.emit_to(*target, *event, call.args.value("payload", Json(nullptr)));
        return Json(nullptr);
    });
}

} // namespace quillorn
