#pragma once

// Variables the app puts into its own environment for the web view's processes, which
// inherit it. The program has no variables of its own: a value the user set is kept, and
// whatever the app set is taken out again for programs it launches (the system browser).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillorn {

struct EnvironmentSetting {
    std::string name;
    std::string value;
};

// The web view's Skia rasterises on the CPU when this is set. On a software GL driver
// (virtual machines, machines without a GPU driver) rasterising on the GPU makes the
// driver compile a shader for each new kind of drawing on a fresh profile, which costs
// seconds before the first frame; the CPU path keeps compositing on the GPU and was as
// fast as a bare window here. A real GPU compiles such shaders quickly, so there the
// choice is close to neutral. Delete this when the web view caches compiled shaders
// across the first start or picks the CPU rasteriser on software drivers itself.
inline constexpr std::string_view cpu_rasterisation_variable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// What the app sets before it creates the web view: only the variables the user has not
// set (an empty value counts as set: the user chose it).
[[nodiscard]] std::vector<EnvironmentSetting> settings_for_web_view(const EnvironmentLookup&);

// The names among `settings` that a launched program must not inherit.
[[nodiscard]] std::vector<std::string> names_of(const std::vector<EnvironmentSetting>& settings);

} // namespace quillorn
