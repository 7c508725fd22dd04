/*
 * Trims WebView2's context menu by editing the item collection that comes with each menu request.
 * restrict_context_menu subscribes once; from then on restrict() reads the item kinds and the
 * click target, asks the shared rule which positions stay, and removes the others in place.
 * Returning without setting Handled lets WebView2 show what remains, while put_Handled(TRUE)
 * suppresses the menu.
 */
#include "window_backend_win32.h"

#include "context_menu.h"

#include <algorithm>
#include <vector>

namespace quillorn::platform {

using win32::ComPtr;

namespace {

ContextMenuItemKind kind_of(ICoreWebView2ContextMenuItem* item)
{
    COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind {};
    if (SUCCEEDED(item->get_Kind(&kind)) && kind == COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_SEPARATOR)
        return ContextMenuItemKind::Separator;
    // get_Name gives the command's unlocalised name, not its label, so these comparisons hold in
    // every display language.
    std::string text = win32::text_of(item, &ICoreWebView2ContextMenuItem::get_Name);
    if (text == "cut")
        return ContextMenuItemKind::Cut;
    if (text == "copy")
        return ContextMenuItemKind::Copy;
    if (text == "paste")
        return ContextMenuItemKind::Paste;
    if (text == "selectAll")
        return ContextMenuItemKind::SelectAll;
    return ContextMenuItemKind::Other;
}

HRESULT restrict(ICoreWebView2ContextMenuRequestedEventArgs* arguments)
{
    ComPtr<ICoreWebView2ContextMenuItemCollection> items;
    ComPtr<ICoreWebView2ContextMenuTarget> target;
    // Without the items or the target the rule cannot be asked, so no menu appears rather than an
    // untrimmed one.
    if (FAILED(arguments->get_MenuItems(&items)) || FAILED(arguments->get_ContextMenuTarget(&target)))
        return arguments->put_Handled(TRUE);
    UINT32 count = 0;
    items->get_Count(&count);
    std::vector<ContextMenuItemKind> kinds;
    for (UINT32 index = 0; index < count; ++index) {
        ComPtr<ICoreWebView2ContextMenuItem> item;
        // An item that cannot be fetched still gets an entry, so kinds[index] keeps describing the
        // collection's item at that index.
        kinds.push_back(SUCCEEDED(items->GetValueAtIndex(index, &item)) ? kind_of(item.Get()) : ContextMenuItemKind::Other);
    }
    // Both start FALSE, so a failed query counts as no selection and not editable.
    BOOL has_selection = FALSE;
    BOOL is_editable = FALSE;
    target->get_HasSelection(&has_selection);
    target->get_IsEditable(&is_editable);
    auto kept = kept_context_menu_items(kinds, { .has_selection = has_selection != FALSE, .is_editable = is_editable != FALSE });
    if (kept.empty())
        return arguments->put_Handled(TRUE); // no menu at all
    // From the end, so the positions of the items still to look at stay as they were.
    for (UINT32 index = count; index-- > 0;) {
        // With four items and kept positions 1 and 2, index 3 goes first, then 0. Removing 0 first
        // would move the kept items to 0 and 1, where the rule's positions no longer fit.
        if (std::ranges::find(kept, index) == kept.end())
            items->RemoveValueAtIndex(index);
    }
    return S_OK;
}

} // namespace

// A desktop app shows no browser menu: only the editing items stay.
Result<void> Window::Backend::restrict_context_menu()
{
    // The ContextMenuRequested event belongs to this interface; a runtime without it is reported
    // before anything is subscribed.
    auto web_view11 = win32::interface_of<ICoreWebView2_11>(web_view);
    if (!web_view11)
        return Error { "the WebView2 Runtime is older than build " + std::string(win32::oldest_runtime_build) + ": it lacks ICoreWebView2_11" };
    // The token is not kept: the handler stays subscribed as long as the web view lives.
    EventRegistrationToken token {};
    web_view11->add_ContextMenuRequested(
        win32::make_handler<ICoreWebView2ContextMenuRequestedEventHandler>([](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* arguments) {
            return restrict(arguments);
        }).Get(),
        &token);
    return {};
}

} // namespace quillorn::platform
