/*
 * Registers the command that drops a resource by its number; closing the same number twice gives
 * an error, because the second call finds nothing.
 */
#include "host_services.h"

namespace quillorn {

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

} // namespace quillorn
