/*
 * Checks the style sheet that sets the page's font from the families the system can supply, with a
 * map standing in for the system's font lookup. It also checks the escaping that lets a font name
 * stand inside a CSS string, and compares the family list with the portal's stylesheet. That last
 * test reads a source file, so QUILLORN_SOURCE_DIR must point to a readable source tree.
 */
#include "lookup_table.h"
#include "page_font.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

using namespace quillorn;

using test_fixtures::lookup_table;

TEST(PageFont, NamesTheFirstAvailableFamilyOfThePortalsList)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> available;
        std::string sheet;
    };
    // The lookup maps a requested family to the font that serves it, and the sheet names the
    // served font: asking for Arial and getting "Liberation Sans" writes "Liberation Sans". The
    // closing sans-serif has no quotes because in quotes it would be a font's name, not the
    // generic keyword.
    const Case cases[] = {
        { "Inter installed", { { "Inter", "Inter" }, { "system-ui", "Cantarell" }, { "sans-serif", "DejaVu Sans" } },
            ":root { --font-sans: \"Inter\", sans-serif !important; }\n" },
        { "the system font", { { "system-ui", "Cantarell" }, { "Arial", "Liberation Sans" }, { "sans-serif", "DejaVu Sans" } },
            ":root { --font-sans: \"Cantarell\", sans-serif !important; }\n" },
        { "a metric alias of Arial", { { "Arial", "Liberation Sans" }, { "sans-serif", "DejaVu Sans" } },
            ":root { --font-sans: \"Liberation Sans\", sans-serif !important; }\n" },
        { "only the generic family", { { "sans-serif", "DejaVu Sans" } }, ":root { --font-sans: \"DejaVu Sans\", sans-serif !important; }\n" },
        { "no fonts at all", {}, "" },
        { "an empty name counts as none", { { "Inter", "" }, { "sans-serif", "DejaVu Sans" } },
            ":root { --font-sans: \"DejaVu Sans\", sans-serif !important; }\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_font_style_sheet(lookup_table(c.available)), c.sheet) << c.what;
}

TEST(PageFont, AFontsNameCannotLeaveItsCssString)
{
    EXPECT_EQ(css_string("DejaVu Sans"), "\"DejaVu Sans\"");
    // An unescaped quote would end the string and let the rest be read as CSS rules. The semicolon
    // and braces can stay, as they mean nothing inside a string.
    EXPECT_EQ(css_string("Evil\"; } body { display: none"), "\"Evil\\22 ; } body { display: none\"");
    EXPECT_EQ(css_string("back\\slash"), "\"back\\5c slash\"");
    // The space after the code ends the escape and is not part of the text. Without it "\a" and
    // the "b" of "break" would be read together as \ab, a different character.
    EXPECT_EQ(css_string("line\nbreak"), "\"line\\a break\"");
    EXPECT_EQ(css_string("Noto Sans 日本"), "\"Noto Sans 日本\"");
}

// The list above is the portal's own; if the stylesheet's changes, this must follow.
TEST(PageFont, ListIsThePortalStylesheets)
{
    std::ifstream tokens(QUILLORN_SOURCE_DIR "/portal/views/style/tokens.css");
    ASSERT_TRUE(tokens) << "portal/views/style/tokens.css cannot be read";
    std::stringstream text;
    text << tokens.rdbuf();
    std::smatch declared;
    // `declared` holds iterators into this string, so it needs a name and must live until the
    // comparison at the end.
    std::string css = text.str();
    ASSERT_TRUE(std::regex_search(css, declared, std::regex(R"(--font-sans:\s*([^;]+);)")));

    // The list is joined with a comma and one space and compared as text, so order, quotes and
    // spacing have to match the stylesheet, not just the names.
    std::string ours;
    for (std::string_view family : page_font_families)
        ours += (ours.empty() ? "" : ", ") + std::string(family);
    EXPECT_EQ(declared[1].str(), ours);
}
