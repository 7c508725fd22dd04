/*
 * Asks fontconfig for the best match for a family, then decides whether that match may stand for
 * the name asked for. The second step is needed because fontconfig offers its nearest font even
 * for an unknown name. One pattern serves both steps: substitution fills it with aliases, the
 * matcher reads it, and the final loop walks its family list.
 */
#include "installed_font_family.h"

#include "ascii_case.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace quillorn::platform {

namespace {

struct PatternDestroy {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDestroy>;

bool is_generic(std::string_view family)
{
    return ascii_equal_ignoring_case(family, "sans-serif") || ascii_equal_ignoring_case(family, "serif") || ascii_equal_ignoring_case(family, "monospace");
}

} // namespace

std::optional<std::string> installed_font_family(std::string_view family)
{
    Pattern pattern { FcPatternCreate() };
    // A string_view need not end in a null character, which fontconfig needs.
    std::string name(family);
    if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str())))
        return std::nullopt;
    // As the web view asks: scalable fonts only.
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch, and this one also adds the aliases the loop
    // below reads.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    Pattern match { FcFontMatch(nullptr, pattern.get(), &result) };
    FcChar8* matched_name = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched_name) != FcResultMatch || !matched_name)
        return std::nullopt;
    // Copied because matched_name points into match, which is freed on return.
    std::string matched(reinterpret_cast<const char*>(matched_name));

    if (ascii_equal_ignoring_case(matched, family) || is_generic(family))
        return matched;
    // Substitution put the family's aliases after it; those bound strongly (or as the
    // same) come before the first weak one, which is only a fallback.
    FcValue value;
    FcValueBinding binding;
    // If the list reads Arial, Liberation Sans (same), DejaVu Sans (weak), a match of Liberation
    // Sans is returned, while DejaVu Sans gives nullopt because the loop stops at the weak entry.
    for (int index = 0; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, index, &value, &binding) == FcResultMatch; ++index) {
        if (binding == FcValueBindingWeak)
            break;
        if (value.type == FcTypeString && ascii_equal_ignoring_case(reinterpret_cast<const char*>(value.u.s), matched))
            return matched;
    }
    return std::nullopt;
}

} // namespace quillorn::platform
