#pragma once

// The window icon's transparency. Icons drawn before 32-bit colour carry no alpha at all
// (every alpha byte 0) and keep their shape in a separate mask; shown as they are, such an
// icon would be invisible.

#include <cstdint>
#include <span>

namespace quillorn {

// The icon size the system asks for, or 32 where it reports less than 1.
[[nodiscard]] int icon_size_or_default(int reported);

// `pixels` holds four bytes per pixel, alpha last; `mask` one byte per pixel, 0 where the
// icon is opaque. When no pixel has any alpha, each takes 255 where its mask is 0, else 0;
// otherwise the pixels are left as they are.
void take_alpha_from_mask_when_absent(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> mask);

} // namespace quillorn
