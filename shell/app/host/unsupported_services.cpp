/*
 * Gives the "menu" and "tray" services a fallback that answers a command with an error naming it
 * as unsupported.
 */
#include "host_services.h"

namespace quillorn {

void register_unsupported_services(CommandRegistry& registry)
{
    for (std::string service : { "menu", "tray" }) {
        registry.add_service_fallback(service, [](const CommandCall& call) -> Result<Json> {
            return Error { "command " + std::string(call.command) + " is not supported on this platform" };
        });
    }
}

} // namespace quillorn
