/*
 * Registers the commands that answer with fixed facts about the program, and the listener commands
 * under the "app" name.
 */
#include "host_services.h"

namespace quillorn {

void register_app_service(CommandRegistry& registry, EventHub& events, ApplicationFacts facts)
{
    // The value is moved into the handler, which therefore needs nothing from facts after
    // registration and gives the same answer at every call.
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
    register_listener_commands(registry, events, "app");
}

} // namespace quillorn
