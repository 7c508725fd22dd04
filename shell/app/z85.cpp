/*
 * Encodes bytes as Z85 text, reading each group of four as one big-endian number and writing it as
 * five base-85 digits.
 */
#include "z85.h"

namespace quillorn {

namespace {

constexpr char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

} // namespace

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() % 4 != 0)
        return Error { "Z85 needs a multiple of four bytes, got " + std::to_string(bytes.size()) };

    std::string text;
    text.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t { bytes[i] } << 24) | (std::uint32_t { bytes[i + 1] } << 16)
            | (std::uint32_t { bytes[i + 2] } << 8) | std::uint32_t { bytes[i + 3] };
        char group[5];
        // The remainder yields the lowest digit first, so the group fills from its end: bytes 0,
        // 0, 0, 86 give "00011".
        for (int digit = 4; digit >= 0; --digit) {
            group[digit] = alphabet[value % 85];
            value /= 85;
        }
        text.append(group, 5);
    }
    return text;
}

} // namespace quillorn
