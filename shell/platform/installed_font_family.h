#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillorn::platform {

// The installed family the system's font matching uses for `family`, if that family
// counts as available the way the web view decides it: installed under that name (in
// any letter case), a strong or same alias of it (the metric-compatible substitutes), or
// for a generic family (sans-serif, serif, monospace) whatever the system picks.
[[nodiscard]] std::optional<std::string> installed_font_family(std::string_view family);

} // namespace quillorn::platform
