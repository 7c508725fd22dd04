#pragma once

// Letter case of the ASCII letters only. URL schemes, hosts and mail header names compare
// this way whatever the user's locale, which the app applies to the whole process at start.

#include <algorithm>
#include <string>
#include <string_view>

namespace quillorn {

constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_lowercase(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), ascii_lower);
    return result;
}

inline bool ascii_equal_ignoring_case(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

} // namespace quillorn
