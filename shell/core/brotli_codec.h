#pragma once

#include "result.h"

#include <string>
#include <string_view>

namespace quillorn {

// Best-quality Brotli stream of `bytes`; used when the catalogue is built.
[[nodiscard]] std::string brotli_compress(std::string_view bytes);

// Decodes a whole Brotli stream. The output buffer starts at `expected_size` (or, when
// that is 0, at the stored length) and grows if the stream holds more; the error says
// why a stream could not be decoded.
Result<std::string> brotli_decompress(std::string_view compressed, size_t expected_size = 0);

} // namespace quillorn
