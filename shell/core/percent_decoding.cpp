/*
 * Decodes text in two passes: percent_decode() turns escapes into raw bytes, then
 * replace_invalid_utf8() checks the whole result. The order matters because one character may be
 * spread over several escapes, as in "%C3%A9", and is valid only once its bytes stand together.
 * Text that is pure ASCII without "%" skips both passes.
 */
#include "percent_decoding.h"

#include <algorithm>

namespace quillorn {

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" passes with i = 0 and size 3, while "%4" is
        // copied as written.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                // Together with the loop's own step this passes the whole escape, so decoded
                // output is not decoded again: "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at `i`, or the length of the maximal
// invalid subpart (at least 1) as a negative number.
int utf8_sequence_length(std::string_view bytes, size_t i)
{
    auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    int length;
    // Only the second byte's range depends on the lead; the narrowed ranges shut out overlong
    // forms, surrogates and values above U+10FFFF.
    unsigned char second_low = 0x80, second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            second_low = 0xA0;
        if (lead == 0xED)
            second_high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            second_low = 0x90;
        if (lead == 0xF4)
            second_high = 0x8F;
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if (i + k >= bytes.size())
            return -k;
        unsigned char low = k == 1 ? second_low : 0x80;
        unsigned char high = k == 1 ? second_high : 0xBF;
        // The k bytes before this one form the invalid part, and this byte is read again as a
        // possible lead: E2 82 41 returns -2, giving one U+FFFD and then "A".
        if (byte(i + k) < low || byte(i + k) > high)
            return -k;
    }
    return length;
}

std::string replace_invalid_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        int length = utf8_sequence_length(bytes, i);
        if (length > 0) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out.append(replacement_character);
            i += -length;
        }
    }
    return out;
}

} // namespace

std::string percent_decode_to_utf8(std::string_view text)
{
    // Nearly every request path is plain ASCII without escapes: nothing to decode.
    bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c != '%' && static_cast<unsigned char>(c) < 0x80; });
    if (plain)
        return std::string(text);
    return replace_invalid_utf8(percent_decode(text));
}

} // namespace quillorn
