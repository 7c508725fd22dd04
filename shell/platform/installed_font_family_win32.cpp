#include "installed_font_family.h"

#include "ascii_case.h"
#include "win32_text.h"

#include <windows.h>

namespace quillorn::platform {

namespace {

// The installed family's own spelling of `family`, asked of GDI, which matches names
// without regard to letter case.
std::optional<std::string> installed_as(std::string_view family)
{
    std::wstring name = quillorn::win32::wide(family);
    if (name.empty() || name.size() >= LF_FACESIZE)
        return std::nullopt;
    LOGFONTW wanted {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::copy(name.begin(), name.end(), wanted.lfFaceName);
    std::optional<std::string> found;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, [](const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
        *reinterpret_cast<std::optional<std::string>*>(data) = quillorn::win32::narrow(font->lfFaceName);
        return 0;
    }, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

} // namespace

std::optional<std::string> installed_font_family(std::string_view family)
{
    // The families the web view itself picks on Windows for the generic names.
    struct Generic {
        std::string_view name;
        std::string_view family;
    };
    constexpr Generic generics[] = {
        { "sans-serif", "Arial" }, { "serif", "Times New Roman" }, { "monospace", "Consolas" }, { "system-ui", "Segoe UI" },
    };
    for (const auto& generic : generics) {
        if (ascii_equal_ignoring_case(family, generic.name))
            return installed_as(generic.family);
    }
    return installed_as(family);
}

} // namespace quillorn::platform
