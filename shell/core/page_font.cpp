#include "page_font.h"

#include <cstdio>

namespace quillorn {

std::string css_string(std::string_view text)
{
    std::string quoted = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\' || c < 0x20 || c == 0x7f) {
            // A hexadecimal escape ends at the space after it.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%x ", static_cast<unsigned>(c));
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

std::string page_font_style_sheet(const InstalledFontFamily& installed)
{
    for (std::string_view family : page_font_families) {
        auto found = installed(family);
        if (!found || found->empty())
            continue;
        // A user style sheet's !important outranks the page's own declaration, and
        // sans-serif stays behind it for characters the family lacks.
        return ":root { --font-sans: " + css_string(*found) + ", sans-serif !important; }\n";
    }
    return "";
}

} // namespace quillorn
