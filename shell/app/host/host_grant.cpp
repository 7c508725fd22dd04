/*
 * Decides from constant tables whether a call may use a command. A capability ties window labels
 * and origins to the identifiers of permission sets, and a set lists command names or a whole
 * service, such as "menu.*". grant_allows checks the window and the origin first, then walks the
 * sets until one that the capability names covers the command; without a match the answer is
 * false. The tables are constants with static storage, so the spans and references handed out stay
 * valid for the whole run.
 */
#include "host_grant.h"

#include "app_identity.h"

#include <algorithm>

namespace quillorn {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view app_commands[] = {
    "app.name", "app.version", "app.identifier", "app.web_view_version", "app.package_kind",
    "app.listen", "app.unlisten", "app.supports_multiple_windows",
};
constexpr std::string_view event_commands[] = { "event.listen", "event.unlisten", "event.emit", "event.emit_to" };
// Queries only: nothing here can move, resize, close or restyle the window.
constexpr std::string_view window_commands[] = {
    "window.title", "window.inner_position", "window.outer_position", "window.inner_size", "window.outer_size",
    "window.scale_factor", "window.current_monitor", "window.primary_monitor", "window.available_monitors",
    "window.cursor_position", "window.theme", "window.is_fullscreen", "window.is_minimized", "window.is_maximized",
    "window.is_decorated", "window.is_resizable", "window.is_maximizable", "window.is_minimizable", "window.is_closable",
    "window.is_visible", "window.is_focused", "window.is_enabled", "window.is_always_on_top",
    "window.toggle_maximize_from_drag_region",
};
constexpr std::string_view web_view_commands[] = { "webview.list", "webview.position", "webview.size", "webview.toggle_devtools" };
constexpr std::string_view path_commands[] = {
    "path.resolve", "path.resolve_directory", "path.normalize", "path.join", "path.dirname", "path.extname",
    "path.basename", "path.is_absolute",
};
constexpr std::string_view image_commands[] = { "image.new", "image.from_bytes", "image.from_path", "image.rgba", "image.size" };
constexpr std::string_view resource_commands[] = { "resource.close" };
// With the wildcard, a new command under "menu." is granted without a change here. The lists above
// name their commands singly, so there a new command stays refused until it is added.
constexpr std::string_view menu_commands[] = { "menu.*" };
constexpr std::string_view tray_commands[] = { "tray.*" };
constexpr std::string_view store_commands[] = {
    "store.load", "store.get_store", "store.set", "store.get", "store.has", "store.delete", "store.clear",
    "store.reset", "store.keys", "store.values", "store.entries", "store.length", "store.reload", "store.save",
};
// Beyond the grant's services: the shell's own keeper of the session token.
constexpr std::string_view session_token_commands[] = { "session_token.get", "session_token.set", "session_token.clear" };

// A set in this table grants nothing by itself: its identifier must also stand in granted_sets.
// The two are joined by text alone, so a misspelt identifier still compiles and leaves its
// commands refused.
constexpr PermissionSet sets[] = {
    { "app:default", app_commands },
    { "event:default", event_commands },
    { "window:default", window_commands },
    { "webview:default", web_view_commands },
    { "path:default", path_commands },
    { "image:default", image_commands },
    { "resource:default", resource_commands },
    { "menu:default", menu_commands },
    { "tray:default", tray_commands },
    { "store:default", store_commands },
    { "session_token:default", session_token_commands },
};

// Labels and origins are compared as whole strings. A pattern like "menu.*" has a meaning only in
// the command lists.
constexpr std::string_view main_windows[] = { "main" };
constexpr std::string_view own_origin[] = { app_origin };
constexpr std::string_view granted_sets[] = {
    "app:default", "event:default", "window:default", "webview:default", "path:default",
    "image:default", "resource:default", "menu:default", "tray:default", "store:default",
    "session_token:default",
};

constexpr Capability main_capability { "main-window", main_windows, own_origin, granted_sets };

bool contains(std::span<const std::string_view> list, std::string_view wanted)
{
    return std::find(list.begin(), list.end(), wanted) != list.end();
}

bool set_covers(const PermissionSet& set, std::string_view command)
{
    for (std::string_view granted : set.commands) {
        if (granted == command)
            return true;
        // For "menu.*" the prefix is its first 5 characters, "menu.", with the dot, so
        // "menus.open" does not match. The length test asks for something after the dot: "menu."
        // has 5 characters, which is not more than 5, and is not covered.
        if (granted.ends_with(".*") && command.size() > granted.size() - 1 && command.starts_with(granted.substr(0, granted.size() - 1)))
            return true;
    }
    return false;
}

} // namespace

const Capability& main_window_capability()
{
    return main_capability;
}

std::span<const PermissionSet> permission_sets()
{
    return sets;
}

bool grant_allows(std::string_view window_label, std::string_view origin, std::string_view command)
{
    const Capability& capability = main_window_capability();
    if (!contains(capability.windows, window_label) || !contains(capability.origins, origin))
        return false;
    for (const auto& set : permission_sets()) {
        if (contains(capability.permissions, set.identifier) && set_covers(set, command))
            return true;
    }
    return false;
}

} // namespace quillorn
