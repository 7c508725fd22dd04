#pragma once

// What is left of the web view's own context menu. A desktop app shows no browser menu
// (back, reload, save image, inspect element): only the editing items, and only where
// they do something to the text under the pointer.

#include <cstddef>
#include <span>
#include <vector>

namespace quillorn {

// The platform-neutral kinds a backend maps its menu items to.
enum class ContextMenuItemKind {
    Cut,
    Copy,
    Paste,
    SelectAll,
    Separator,
    Other, // every other item the web view offers
};

// Where the menu was asked for.
struct ContextMenuTarget {
    bool has_selection { false }; // text is selected
    bool is_editable { false };   // a text field or an editable element
};

// The positions in `items` that stay, in their order: the editing items the target gives
// a meaning to, and separators only between two items that stay (never first, last or
// doubled). An empty answer means no menu at all.
[[nodiscard]] std::vector<std::size_t> kept_context_menu_items(std::span<const ContextMenuItemKind> items, ContextMenuTarget);

} // namespace quillorn
