#pragma once

// Host text handed to the page inside a script the web view runs.

#include <string>
#include <string_view>

namespace quillorn {

// A double-quoted script string literal whose value is text. Quotes, backslashes and
// control characters are escaped, and so are U+2028 and U+2029, which end a line inside
// a string literal in engines older than ES2019. A byte sequence that is not UTF-8
// becomes U+FFFD, so the script around the literal stays valid UTF-8.
[[nodiscard]] std::string script_string_literal(std::string_view text);

} // namespace quillorn
