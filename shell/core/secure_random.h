#pragma once

// The operating system's secure random source.

#include "result.h"

#include <cstdint>
#include <span>

namespace quillorn {

[[nodiscard]] Result<void> fill_with_secure_random(std::span<std::uint8_t> bytes);

} // namespace quillorn
