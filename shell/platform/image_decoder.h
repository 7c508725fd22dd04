#pragma once

// Decoding image files (PNG, JPEG, ...) into RGBA pixels, with the platform's codecs.

#include "result.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillorn::platform {

struct RgbaImage {
    int width { 0 };
    int height { 0 };
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes, rows top to bottom
};

[[nodiscard]] Result<RgbaImage> decode_image(std::string_view file_bytes);

} // namespace quillorn::platform
