#pragma once

#include "result.h"

#include <cstdint>
#include <span>
#include <string>

namespace quillorn {

// Z85 text for bytes whose count is a multiple of four (five characters per four bytes).
[[nodiscard]] Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

} // namespace quillorn
