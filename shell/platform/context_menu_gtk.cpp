/*
 * Trims the menu WebKit is about to show, leaving the choice of items to the shared rule. Once
 * restrict_context_menu has connected the signal, each opening menu passes through
 * on_context_menu: its items are translated into platform-neutral kinds, kept_context_menu_items
 * answers with positions in that list, and the items at other positions are removed. No state is
 * kept from one menu to the next.
 */
#include "context_menu_gtk.h"

#include "context_menu.h"

#include <algorithm>
#include <vector>

namespace quillorn::platform::gtk {

namespace {

ContextMenuItemKind kind_of(WebKitContextMenuItem* item)
{
    // Tested before the stock action, so a separator never falls into the switch's Other default.
    if (webkit_context_menu_item_is_separator(item))
        return ContextMenuItemKind::Separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
        return ContextMenuItemKind::Cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
        return ContextMenuItemKind::Copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
        return ContextMenuItemKind::Paste;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        return ContextMenuItemKind::SelectAll;
    default:
        return ContextMenuItemKind::Other;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer)
{
    // Both lists grow in step, so a position the rule returns names the same entry in each.
    std::vector<WebKitContextMenuItem*> items;
    std::vector<ContextMenuItemKind> kinds;
    for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
        items.push_back(item);
        kinds.push_back(kind_of(item));
    }
    ContextMenuTarget target {
        .has_selection = webkit_hit_test_result_context_is_selection(hit) != 0,
        .is_editable = webkit_hit_test_result_context_is_editable(hit) != 0,
    };
    auto kept = kept_context_menu_items(kinds, target);
    // Items are removed by pointer from this copy, so a removal shifts no later position. With
    // Copy, Other, Paste and kept positions 0 and 2, only items[1] goes.
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (std::ranges::find(kept, index) == kept.end())
            webkit_context_menu_remove(menu, items[index]);
    }
    // TRUE shows no menu at all.
    return kept.empty();
}

} // namespace

void restrict_context_menu(WebKitWebView* web_view)
{
    g_signal_connect(web_view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

} // namespace quillorn::platform::gtk
