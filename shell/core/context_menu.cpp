/*
 * Reduces a list of menu items to the positions worth showing, in one pass: means_something judges
 * each editing item against the target, while separators are held back until a later item needs
 * them.
 */
#include "context_menu.h"

namespace quillorn {

namespace {

bool means_something(ContextMenuItemKind kind, ContextMenuTarget target)
{
    switch (kind) {
    case ContextMenuItemKind::Cut:
        return target.is_editable && target.has_selection;
    case ContextMenuItemKind::Copy:
        return target.has_selection;
    case ContextMenuItemKind::Paste:
        return target.is_editable;
    case ContextMenuItemKind::SelectAll:
        return target.is_editable || target.has_selection;
    case ContextMenuItemKind::Separator:
    case ContextMenuItemKind::Other:
        return false;
    }
    return false;
}

} // namespace

std::vector<std::size_t> kept_context_menu_items(std::span<const ContextMenuItemKind> items, ContextMenuTarget target)
{
    std::vector<std::size_t> kept;
    // A separator waits until an item after it stays; there is none before the first.
    const std::size_t none = items.size();
    std::size_t separator = none;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index] == ContextMenuItemKind::Separator) {
            // A later separator replaces the one waiting, so a run shrinks to its last. With text
            // selected, Copy, Separator, Other, Separator, SelectAll gives 0, 3, 4. One still
            // waiting at the end is dropped.
            if (!kept.empty())
                separator = index;
            continue;
        }
        if (!means_something(items[index], target))
            continue;
        if (separator != none)
            kept.push_back(separator);
        separator = none;
        kept.push_back(index);
    }
    return kept;
}

} // namespace quillorn
