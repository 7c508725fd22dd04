#include "host_services.h"

namespace quillorn {

namespace {

Result<Json> listen_command(EventHub& events, const CommandCall& call)
{
    auto event = string_argument(call.args, "event");
    if (!event)
        return Error { event.error() };
    if (!EventHub::is_valid_event_name(*event))
        return Error { "\"" + *event + "\" is not a valid event name" };
    return Json(events.listen(*event, std::string(call.window_label)));
}

Result<Json> unlisten_command(EventHub& events, const CommandCall& call)
{
    auto event = string_argument(call.args, "event");
    if (!event)
        return Error { event.error() };
    auto id = integer_argument(call.args, "id");
    if (!id)
        return Error { id.error() };
    return Json(events.unlisten(*event, *id));
}

} // namespace

void register_app_service(CommandRegistry& registry, EventHub& events, ApplicationFacts facts)
{
    auto fact = [&registry](std::string command, std::string value) {
        registry.add(std::move(command), [value = std::move(value)](const CommandCall&) -> Result<Json> { return Json(value); });
    };
    fact("app.name", facts.name);
    fact("app.version", facts.version);
    fact("app.identifier", facts.identifier);
    fact("app.web_view_version", facts.web_view_version);
    fact("app.package_kind", facts.package_kind);
    // The shell opens the main window only.
    registry.add("app.supports_multiple_windows", [](const CommandCall&) -> Result<Json> { return Json(false); });
    registry.add("app.listen", [&events](const CommandCall& call) { return listen_command(events, call); });
    registry.add("app.unlisten", [&events](const CommandCall& call) { return unlisten_command(events, call); });
}

void register_event_service(CommandRegistry& registry, EventHub& events)
{
    registry.add("event.listen", [&events](const CommandCall& call) { return listen_command(events, call); });
    registry.add("event.unlisten", [&events](const CommandCall& call) { return unlisten_command(events, call); });
    registry.add("event.emit", [&events](const CommandCall& call) -> Result<Json> {
        auto event = string_argument(call.args, "event");
        if (!event)
            return Error { event.error() };
        if (!EventHub::is_valid_event_name(*event))
            return Error { "\"" + *event + "\" is not a valid event name" };
        events.emit(*event, call.args.value("payload", Json(nullptr)));
        return Json(nullptr);
    });
    registry.add("event.emit_to", [&events](const CommandCall& call) -> Result<Json> {
        auto target = string_argument(call.args, "target");
        if (!target)
            return Error { target.error() };
        auto event = string_argument(call.args, "event");
        if (!event)
            return Error { event.error() };
        if (!EventHub::is_valid_event_name(*event))
            return Error { "\"" + *event + "\" is not a valid event name" };
        events.emit_to(*target, *event, call.args.value("payload", Json(nullptr)));
        return Json(nullptr);
    });
}

void register_resource_service(CommandRegistry& registry, ResourceTable& resources)
{
    registry.add("resource.close", [&resources](const CommandCall& call) -> Result<Json> {
        auto id = integer_argument(call.args, "rid");
        if (!id)
            return Error { id.error() };
        if (!resources.close(*id))
            return Error { "no resource has the id " + std::to_string(*id) };
        return Json(nullptr);
    });
}

void register_unsupported_services(CommandRegistry& registry)
{
    for (std::string service : { "menu", "tray" }) {
        registry.add_service_fallback(service, [](const CommandCall& call) -> Result<Json> {
            return Error { "command " + std::string(call.command) + " is not supported on this platform" };
        });
    }
}

} // namespace quillorn
