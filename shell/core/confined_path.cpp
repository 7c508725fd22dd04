#include "confined_path.h"

#include "ascii_case.h"
#include "path_functions.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace quillorn {

namespace {

// File names compare without regard to the case of ASCII letters: Windows opens
// "WEB-DATA" as "web-data". On Linux the refusal is only stricter.
bool same_name(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return ascii_equal_ignoring_case(a.string(), b.string());
}

bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end(), same_name);
    return folder_end == folder.end();
}

// Resolves every symbolic link of the part of the path that exists.
std::filesystem::path real_path(const std::filesystem::path& path)
{
    std::error_code ignored;
    auto real = std::filesystem::weakly_canonical(path, ignored);
    return ignored ? path.lexically_normal() : real;
}

// Names Windows would open as a device, whatever their extension ("nul.txt", "com1.json").
bool is_device_name(std::string_view segment)
{
    auto stem = segment.substr(0, segment.find('.'));
    while (stem.ends_with(' '))
        stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 8> plain = { "con", "prn", "aux", "nul", "conin$", "conout$", "clock$", "config$" };
    auto lower = ascii_lowercase(stem);
    if (std::ranges::find(plain, lower) != plain.end())
        return true;
    if (!lower.starts_with("com") && !lower.starts_with("lpt"))
        return false;
    // COM1 to COM9 and LPT1 to LPT9, and the superscript digits Windows also counts.
    auto number = std::string_view(lower).substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xc2\xb9" || number == "\xc2\xb2" || number == "\xc2\xb3";
}

// The forms a Windows path can take that the relative paths of the page must not: drive
// letters and drive-relative paths ("C:x"), data streams ("name:stream"), characters
// Windows does not allow in names, device names, and names whose trailing dots and
// spaces Windows drops ("web-data." opens "web-data"). Refused on every platform, so
// that a store path means the same file on each. Paths come with "/" only here.
std::optional<std::string> windows_refusal(std::string_view path)
{
    std::string_view rest = path;
    while (!rest.empty()) {
        auto end = rest.find('/');
        auto segment = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 1);
        if (segment.empty() || segment == "." || segment == "..")
            continue;
        if (segment.find(':') != std::string_view::npos)
            return "names a drive or a data stream";
        if (std::ranges::any_of(segment, [](unsigned char c) { return c < 0x20 || std::string_view("<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos; }))
            return "holds a character that file names cannot hold";
        if (segment.ends_with('.') || segment.ends_with(' '))
            return "has a name that ends with a dot or a space";
        if (is_device_name(segment))
            return "names a device";
    }
    return std::nullopt;
}

} // namespace

Result<std::filesystem::path> confine_path(const ConfinedFolder& folder, std::string_view requested)
{
    std::string shown = "\"" + std::string(requested) + "\"";
    if (requested.empty())
        return Error { "a path is needed" };
    if (requested.find('\0') != std::string_view::npos)
        return Error { "the path " + shown + " is not a valid file name" };
    // Both slashes separate folders on Windows, so both do here: "a\..\..\x" climbs too.
    std::string portable(requested);
    std::ranges::replace(portable, '\\', '/');
    // Also UNC paths and the \\?\ and \\.\ prefixes, which start with a separator.
    if (paths::is_absolute(portable))
        return Error { "the path " + shown + " is absolute; only paths inside the application's data folder are allowed" };
    if (auto refusal = windows_refusal(portable))
        return Error { "the path " + shown + " " + *refusal + "; only plain names inside the application's data folder are allowed" };
    std::string relative = paths::normalize(portable);
    if (relative == "." || relative == ".." || relative.starts_with("../"))
        return Error { "the path " + shown + " leads out of the application's data folder" };

    // The page's text is UTF-8 whatever the system's code page.
    std::filesystem::path file = folder.root / std::filesystem::path(std::u8string(relative.begin(), relative.end())).make_preferred();
    std::filesystem::path real_root = real_path(folder.root);
    std::filesystem::path real_file = real_path(file);
    if (!is_within(real_file, real_root) || real_file == real_root)
        return Error { "the path " + shown + " leads out of the application's data folder" };
    for (const auto& entry : folder.off_limits) {
        if (is_within(file, entry) || is_within(real_file, real_path(entry)))
            return Error { "the path " + shown + " belongs to the web view's own data or the session's secrets" };
    }
    return file;
}

} // namespace quillorn
