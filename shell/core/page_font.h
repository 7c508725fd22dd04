#pragma once

// The portal's text font is "the first available" of a list of families, which its
// stylesheet names as the custom property --font-sans. The engine does that search anew
// for every size and weight of text it meets, and for a family that is not installed it
// also runs a slow alias check each time: on a first start the sign-in card's five text
// styles cost some 100 ms of layout that way, against 20 ms with one installed family
// named. The shell makes the same search once, before the page loads, and gives the page
// the family it found; what the student sees does not change.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillorn {

// In order, as the portal's stylesheet lists them (a test checks the two agree). The last
// is generic: whatever family the system picks for it is available.
inline constexpr std::string_view page_font_families[] = { "Inter", "system-ui", "Avenir", "Helvetica", "Arial", "sans-serif" };

// The name of the installed family the system uses for `family` if it counts as
// available (installed under that name, a strong alias of it, or the system's pick for a
// generic family), otherwise none.
using InstalledFontFamily = std::function<std::optional<std::string>(std::string_view family)>;

// A user style sheet that fixes --font-sans to the first available family, or "" when
// the system has none (the page then keeps its own list).
[[nodiscard]] std::string page_font_style_sheet(const InstalledFontFamily& installed);

// `text` as a CSS string in double quotes; characters that could end the string or the
// rule are escaped, so that a font's name cannot change the style sheet around it.
[[nodiscard]] std::string css_string(std::string_view text);

} // namespace quillorn
