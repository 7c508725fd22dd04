/*
 * Supplies a usable icon size and fills in missing transparency, directly in the caller's pixel
 * bytes.
 */
#include "icon_alpha.h"

#include <algorithm>

namespace quillorn {

int icon_size_or_default(int reported)
{
    return reported < 1 ? 32 : reported;
}

void take_alpha_from_mask_when_absent(std::span<std::uint8_t> pixels, std::span<const std::uint8_t> mask)
{
    std::size_t count = std::min(pixels.size() / 4, mask.size());
    // All pixels are checked before any is written, since a single non-zero alpha leaves the icon
    // untouched.
    for (std::size_t pixel = 0; pixel < pixels.size() / 4; ++pixel) {
        if (pixels[pixel * 4 + 3] != 0)
            return;
    }
    for (std::size_t pixel = 0; pixel < count; ++pixel)
        pixels[pixel * 4 + 3] = mask[pixel] == 0 ? 255 : 0;
}

} // namespace quillorn
