/*
 * Converts a session token to the text of its file and back. Both directions apply the same check
 * to the token, so whatever one writes, the other reads back unchanged.
 */
#include "token_file.h"

#include <algorithm>

namespace quillorn {

namespace {

constexpr std::string_view format_line = "quillorn-session-token 1\n";

// Bytes from 0x80 up pass, so UTF-8 text is accepted; taking them as unsigned char keeps them from
// comparing as negative.
bool is_one_printable_line(std::string_view token)
{
    return !token.empty() && std::ranges::all_of(token, [](unsigned char c) { return c >= 0x20 && c != 0x7f; });
}

} // namespace

Result<std::string> format_token_file(std::string_view token)
{
    if (!is_one_printable_line(token))
        return Error { "a session token must be one line of printable text" };
    return std::string(format_line) + std::string(token) + "\n";
}

Result<std::string> parse_token_file(std::string_view text)
{
    if (!text.starts_with(format_line))
        return Error { "not a session token file" };
    text.remove_prefix(format_line.size());
    if (!text.ends_with('\n'))
        return Error { "the session token file is cut short" };
    text.remove_suffix(1);
    if (!is_one_printable_line(text))
        return Error { "the session token file holds no valid token" };
    return std::string(text);
}

} // namespace quillorn
