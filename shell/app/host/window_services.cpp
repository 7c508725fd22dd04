/*
 * Registers the window.* and webview.* commands, which answer from a platform::Window. The local
 * on_window() wraps a small handler for each: it picks a label, asks window_for for that window
 * and fails when there is none, so the handlers can rely on a live reference. Results pass through
 * the to_json overloads. Except for the maximise and developer tools toggles, the handlers only
 * query. webview.list bypasses the wrapper and answers with an empty list where the others would
 * fail.
 */
#include "window_services.h"

namespace quillorn {

namespace {

Json to_json(platform::Point point)
{
    return Json { { "x", point.x }, { "y", point.y } };
}

Json to_json(platform::Size size)
{
    return Json { { "width", size.width }, { "height", size.height } };
}

// No monitor becomes null in a successful answer, not an error, so callers must expect null from
// the monitor queries.
Json to_json(const std::optional<platform::Monitor>& monitor)
{
    if (!monitor)
        return nullptr;
    // A brace list whose items are all pairs starting with a string becomes a JSON object; the
    // nested list for "workArea" works the same way.
    return Json {
        { "name", monitor->name },
        { "position", to_json(monitor->position) },
        { "size", to_json(monitor->size) },
        { "workArea", { { "position", to_json(monitor->work_area_position) }, { "size", to_json(monitor->work_area_size) } } },
        { "scaleFactor", monitor->scale_factor },
    };
}

} // namespace

// window_for is copied into the handlers, which outlive this call. Whatever it refers to must
// therefore last as long as the registry can run them.
void register_window_services(CommandRegistry& registry, WindowLookup window_for)
{
    // A command on a window: the caller's own unless "label" names another.
    using WindowCommand = std::function<Result<Json>(platform::Window&, const Json& args)>;
    auto on_window = [&registry, window_for](std::string command, WindowCommand run) {
        registry.add(std::move(command), [window_for, run = std::move(run)](const CommandCall& call) -> Result<Json> {
            // Only a string in "label" overrides the caller's own label; null or any other type is
            // ignored without an error.
            std::string label(call.window_label);
            if (auto named = call.args.find("label"); named != call.args.end() && named->is_string())
                label = named->get<std::string>();
            // Looked up on each call and not kept, so a window that opened or closed since the
            // last call is taken into account.
            platform::Window* window = window_for(label);
            if (!window)
                return Error { "no window is labelled \"" + label + "\"" };
            return run(*window, call.args);
        });
    };

    on_window("window.title", [](platform::Window& window, const Json&) -> Result<Json> { return Json(window.title()); });
    on_window("window.inner_position", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.inner_position()); });
    on_window("window.outer_position", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.outer_position()); });
    on_window("window.inner_size", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.inner_size()); });
    on_window("window.outer_size", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.outer_size()); });
    on_window("window.scale_factor", [](platform::Window& window, const Json&) -> Result<Json> { return Json(window.scale_factor()); });
    on_window("window.current_monitor", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.current_monitor()); });
    on_window("window.primary_monitor", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.primary_monitor()); });
    on_window("window.available_monitors", [](platform::Window& window, const Json&) -> Result<Json> {
        Json all = Json::array();
        // Wrapped in an optional to reuse the overload above. The value is always present, so no
        // null gets into the list, and no monitors at all gives [].
        for (const auto& monitor : window.monitors())
            all.push_back(to_json(std::optional(monitor)));
        return all;
    });
    on_window("window.cursor_position", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.cursor_position()); });
    on_window("window.theme", [](platform::Window& window, const Json&) -> Result<Json> {
        // Any theme other than Dark is reported as "light".
        return Json(window.theme() == platform::Theme::Dark ? "dark" : "light");
    });
    // Pairs a command with the member of WindowFlags it reports, so another yes-or-no query needs
    // just one more row.
    const std::pair<const char*, bool platform::WindowFlags::*> flags[] = {
        { "window.is_fullscreen", &platform::WindowFlags::fullscreen },
        { "window.is_minimized", &platform::WindowFlags::minimized },
        { "window.is_maximized", &platform::WindowFlags::maximized },
        { "window.is_decorated", &platform::WindowFlags::decorated },
        { "window.is_resizable", &platform::WindowFlags::resizable },
        { "window.is_maximizable", &platform::WindowFlags::maximizable },
        { "window.is_minimizable", &platform::WindowFlags::minimizable },
        { "window.is_closable", &platform::WindowFlags::closable },
        { "window.is_visible", &platform::WindowFlags::visible },
        { "window.is_focused", &platform::WindowFlags::focused },
        { "window.is_enabled", &platform::WindowFlags::enabled },
        { "window.is_always_on_top", &platform::WindowFlags::always_on_top },
    };
    for (auto [command, flag] : flags) {
        // The flags are fetched anew on each call and the member pointer picks one of them:
        // "window.is_focused" answers with flags().focused.
        on_window(command, [flag](platform::Window& window, const Json&) -> Result<Json> { return Json(window.flags().*flag); });
    }
    on_window("window.toggle_maximize_from_drag_region", [](platform::Window& window, const Json&) -> Result<Json> {
        window.toggle_maximized();
        return Json(nullptr);
    });

    // One web view per window, labelled like its window.
    registry.add("webview.list", [window_for](const CommandCall& call) -> Result<Json> {
        // Holds the caller's own window or nothing, and does not read the "label" argument. A
        // caller labelled "main" gets one entry with "main" as both "label" and "windowLabel".
        Json views = Json::array();
        if (window_for(call.window_label))
            views.push_back(Json { { "label", std::string(call.window_label) }, { "windowLabel", std::string(call.window_label) } });
        return views;
    });
    on_window("webview.position", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.web_view_position()); });
    on_window("webview.size", [](platform::Window& window, const Json&) -> Result<Json> { return to_json(window.web_view_size()); });
    on_window("webview.toggle_devtools", [](platform::Window& window, const Json&) -> Result<Json> {
        // Unlike the other handlers this one can fail after the window was found, and the
        // platform's error is passed on.
        auto toggled = window.toggle_developer_tools();
        if (!toggled)
            return Error { toggled.error() };
        return Json(nullptr);
    });
}

} // namespace quillorn
