#pragma once

// Base64 in its standard alphabet with padding (RFC 4648, section 4): how the host bridge
// carries bytes, since typed arrays reach the host as plain objects.

#include "result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillorn {

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string base64_encode(std::string_view bytes);

// Refuses anything else than what base64_encode (and the page's btoa) writes: a length
// that is not a multiple of four, a character outside the alphabet, white space, or
// padding anywhere but at the end.
[[nodiscard]] Result<std::string> base64_decode(std::string_view text);

} // namespace quillorn
