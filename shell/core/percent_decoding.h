#pragma once

#include <string>
#include <string_view>

namespace quillorn {

// Decodes %XX escapes (an escape that is not two hex digits stays as written), then
// replaces every byte sequence that is not valid UTF-8 with U+FFFD, one per maximal
// invalid subpart as the Unicode standard recommends.
[[nodiscard]] std::string percent_decode_to_utf8(std::string_view text);

} // namespace quillorn
