/*
 * Registers the path commands: each checks its arguments and leaves the path work to the functions
 * in paths. The base folders are fixed at registration, and the two resolving commands look them
 * up by name. When a check fails, the handler returns the error before any path function runs.
 */
#include "host_services.h"

#include "path_functions.h"

namespace quillorn {

void register_path_service(CommandRegistry& registry, std::map<std::string, std::string, std::less<>> base_folders)
{
    // folder_of is copied into two handlers that live on after this function. Sharing one constant
    // map keeps it alive for both without copying it.
    auto folders = std::make_shared<const std::map<std::string, std::string, std::less<>>>(std::move(base_folders));
    auto folder_of = [folders](const Json& args) -> Result<std::string> {
        auto name = string_argument(args, "directory");
        if (!name)
            return Error { name.error() };
        auto found = folders->find(*name);
        if (found == folders->end())
            return Error { "no base folder is named \"" + *name + "\"" };
        return found->second;
    };
    // The commands that work on one path argument.
    auto on_path = [&registry](std::string command, std::function<Json(const std::string&, const Json& args)> run) {
        // The new handler captures only run. The reference to the registry is used during
        // registration alone, so nothing depends on on_path after the return.
        registry.add(std::move(command), [run = std::move(run)](const CommandCall& call) -> Result<Json> {
            auto path = string_argument(call.args, "path");
            if (!path)
                return Error { path.error() };
            return run(*path, call.args);
        });
    };

    registry.add("path.resolve_directory", [folder_of](const CommandCall& call) -> Result<Json> {
        auto folder = folder_of(call.args);
        if (!folder)
            return Error { folder.error() };
        return Json(*folder);
    });
    registry.add("path.resolve", [folder_of](const CommandCall& call) -> Result<Json> {
        auto folder = folder_of(call.args);
        if (!folder)
            return Error { folder.error() };
        // The folder is looked up first, so a call with both arguments wrong reports the
        // directory.
        auto path = string_argument(call.args, "path");
        if (!path)
            return Error { path.error() };
        return Json(paths::resolve(*folder, *path));
    });
    registry.add("path.join", [](const CommandCall& call) -> Result<Json> {
        auto parts = call.args.find("paths");
        if (parts == call.args.end() || !parts->is_array())
            return Error { "the argument \"paths\" must be a list of strings" };
        std::vector<std::string> texts;
        for (const auto& part : *parts) {
            // One wrong part refuses the whole call: ["a", 1] gives this error and not a path made
            // of "a". An empty list passes and reaches join with no texts.
            if (!part.is_string())
                return Error { "the argument \"paths\" must be a list of strings" };
            texts.push_back(part.get<std::string>());
        }
        return Json(paths::join(texts));
    });
    on_path("path.normalize", [](const std::string& path, const Json&) { return Json(paths::normalize(path)); });
    on_path("path.dirname", [](const std::string& path, const Json&) { return Json(paths::directory_name(path)); });
    on_path("path.extname", [](const std::string& path, const Json&) { return Json(paths::extension_name(path)); });
    on_path("path.is_absolute", [](const std::string& path, const Json&) { return Json(paths::is_absolute(path)); });
    on_path("path.basename", [](const std::string& path, const Json& args) {
        auto suffix = args.find("ext");
        // The suffix is optional. One that is not a string is ignored rather than refused, unlike
        // a bad path.
        if (suffix != args.end() && suffix->is_string())
            return Json(paths::base_name(path, suffix->get_ref<const std::string&>()));
        return Json(paths::base_name(path));
    });
}

} // namespace quillorn
