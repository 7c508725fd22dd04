#include "script_string.h"

#include <nlohmann/json.hpp>

namespace quillorn {

std::string script_string_literal(std::string_view text)
{
    // A JSON string is a script string literal, except that JSON lets U+2028 and U+2029
    // stand unescaped.
    std::string literal = nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    constexpr std::string_view line_separator = "\xE2\x80\xA8";
    constexpr std::string_view paragraph_separator = "\xE2\x80\xA9";
    std::string escaped;
    escaped.reserve(literal.size());
    for (std::size_t at = 0; at < literal.size();) {
        std::string_view rest = std::string_view(literal).substr(at);
        if (rest.starts_with(line_separator)) {
            escaped += "\\u2028";
            at += line_separator.size();
        } else if (rest.starts_with(paragraph_separator)) {
            escaped += "\\u2029";
            at += paragraph_separator.size();
        } else {
            escaped += literal[at++];
        }
    }
    return escaped;
}

} // namespace quillorn
