#pragma once

#include "result.h"

#include <string>
#include <string_view>

namespace quillorn {

// Best-quality Brotli stream of `bytes`; used when the catalogue is built.
[[nodiscard]] std::string brotli_compress(std::string_view bytes);

// Decodes a whole Brotli stream. The output buffer starts at the stored length and
// grows as needed; the error says why a stream could not be decoded.
Result<std::string> brotli_decompress(std::string_view compressed);

} // namespace quillorn
