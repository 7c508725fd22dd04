#include "context_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillorn;

namespace {

using Kind = ContextMenuItemKind;

std::string spelled(const std::vector<Kind>& kinds)
{
    static constexpr const char* names[] = { "cut", "copy", "paste", "select-all", "|", "other" };
    std::string text;
    for (auto kind : kinds)
        text += std::string(text.empty() ? "" : " ") + names[static_cast<int>(kind)];
    return text;
}

std::vector<Kind> kept_kinds(const std::vector<Kind>& items, ContextMenuTarget target)
{
    std::vector<Kind> kinds;
    for (auto index : kept_context_menu_items(items, target))
        kinds.push_back(items.at(index));
    return kinds;
}

} // namespace

TEST(ContextMenu, OnlyEditingItemsThatActOnTheTargetStay)
{
    constexpr ContextMenuTarget plain { false, false };
    constexpr ContextMenuTarget selected_text { true, false };
    constexpr ContextMenuTarget empty_field { false, true };
    constexpr ContextMenuTarget field_with_selection { true, true };
    // What the web views put together for each target, with their navigation, media,
    // link and inspector items as Other.
    const std::vector<Kind> editable_menu { Kind::Cut, Kind::Copy, Kind::Paste, Kind::Other, Kind::Separator, Kind::SelectAll, Kind::Separator, Kind::Other, Kind::Other };
    struct Case {
        const char* what;
        std::vector<Kind> items;
        ContextMenuTarget target;
        std::vector<Kind> kept;
    };
    const Case cases[] = {
        { "a text field with a selection", editable_menu, field_with_selection, { Kind::Cut, Kind::Copy, Kind::Paste, Kind::Separator, Kind::SelectAll } },
        { "a plain area of the page", { Kind::Other, Kind::Other, Kind::Other, Kind::Separator, Kind::Other }, plain, {} },
        { "an image or a link in the test build", { Kind::Other, Kind::Other, Kind::Separator, Kind::Other }, plain, {} },
        { "an empty text field", editable_menu, empty_field, { Kind::Paste, Kind::Separator, Kind::SelectAll } },
        { "selected page text", { Kind::Copy, Kind::Separator, Kind::Other, Kind::Other }, selected_text, { Kind::Copy } },
        { "page text, should a menu offer more", { Kind::Cut, Kind::Copy, Kind::Paste, Kind::SelectAll }, selected_text, { Kind::Copy, Kind::SelectAll } },
        { "editing items on a plain area", { Kind::Cut, Kind::Copy, Kind::Paste, Kind::SelectAll }, plain, {} },
        { "separators around nothing", { Kind::Separator, Kind::Separator, Kind::Other, Kind::Separator }, field_with_selection, {} },
        { "a leading and a trailing separator", { Kind::Separator, Kind::Copy, Kind::Separator }, selected_text, { Kind::Copy } },
        { "two separators with only dropped items between", { Kind::Copy, Kind::Separator, Kind::Other, Kind::Separator, Kind::Paste }, field_with_selection,
            { Kind::Copy, Kind::Separator, Kind::Paste } },
        { "no items", {}, field_with_selection, {} },
    };
    for (const auto& test : cases)
        EXPECT_EQ(spelled(kept_kinds(test.items, test.target)), spelled(test.kept)) << test.what;
}

TEST(ContextMenu, KeptPositionsAreInOrderAndPointAtTheItemsThemselves)
{
    // The separator that stays is the last one before the next kept item, not the
    // position before it: a backend removes items by these positions.
    const std::vector<Kind> items { Kind::Copy, Kind::Separator, Kind::Other, Kind::Separator, Kind::Other, Kind::SelectAll };
    EXPECT_EQ(kept_context_menu_items(items, { true, false }), (std::vector<std::size_t> { 0, 3, 5 }));
}
