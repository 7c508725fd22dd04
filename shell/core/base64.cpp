/*
 * Converts between bytes and base64 text by way of 24-bit groups: three bytes become four six-bit
 * indices, and the reverse. The decoder's lookup table is computed at compile time from the same
 * alphabet string the encoder indexes, so the two directions cannot drift apart.
 */
#include "base64.h"

#include <array>

namespace quillorn {

namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a byte to its six-bit index, or to -1 outside the alphabet. '=' is among the latter, which
// is how misplaced padding gets refused.
constexpr std::array<std::int8_t, 256> value_table()
{
    std::array<std::int8_t, 256> values {};
    values.fill(-1);
    for (std::size_t index = 0; index < alphabet.size(); ++index)
        values[static_cast<unsigned char>(alphabet[index])] = static_cast<std::int8_t>(index);
    return values;
}
constexpr auto values = value_table();

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t index = 0;
    for (; index + 3 <= bytes.size(); index += 3) {
        std::uint32_t group = bytes[index] << 16 | bytes[index + 1] << 8 | bytes[index + 2];
        for (int shift : { 18, 12, 6, 0 })
            text += alphabet[group >> shift & 0x3f];
    }
    std::size_t left = bytes.size() - index;
    if (left > 0) {
        // Missing bytes count as zero bits: the single byte "M" (0x4d) makes the group 0x4d0000,
        // whose first indices are 19 and 16, hence "TQ==".
        std::uint32_t group = bytes[index] << 16 | (left == 2 ? bytes[index + 1] << 8 : 0);
        text += alphabet[group >> 18 & 0x3f];
        text += alphabet[group >> 12 & 0x3f];
        text += left == 2 ? alphabet[group >> 6 & 0x3f] : '=';
        text += '=';
    }
    return text;
}

std::string base64_encode(std::string_view bytes)
{
    return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Result<std::string> base64_decode(std::string_view text)
{
    // Empty text passes this check and decodes to no bytes.
    if (text.size() % 4 != 0)
        return Error { "base64 text must come in groups of four characters" };
    std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t index = 0; index < text.size(); index += 4) {
        bool last = index + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t offset = 0; offset < 4; ++offset) {
            // In "TQ==" padding is 2, so offsets 2 and 3 of the last group supply zeros without a
            // lookup.
            bool padded = last && offset >= 4 - padding;
            auto value = padded ? 0 : values[static_cast<unsigned char>(text[index + offset])];
            if (value < 0)
                return Error { "base64 text holds a character outside its alphabet at position " + std::to_string(index + offset) };
            group = group << 6 | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>(group >> 16 & 0xff);
        // Padding also shortens the output: a last group with two '=' yields one byte, with one
        // '=' two bytes.
        if (!last || padding < 2)
            bytes += static_cast<char>(group >> 8 & 0xff);
        if (!last || padding < 1)
            bytes += static_cast<char>(group & 0xff);
    }
    return bytes;
}

} // namespace quillorn
