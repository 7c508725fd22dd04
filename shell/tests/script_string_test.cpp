/*
 * Checks the conversion of text to a double-quoted script literal. The table pins the exact
 * escapes, and the second test sends each of the 256 byte values through a JSON parser and
 * compares what comes back. Broken UTF-8 is replaced, not reported, so the caller gets a closed
 * literal for it as well.
 */
#include "script_string.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace quillorn;

namespace {

using namespace std::string_literals;

constexpr char replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// U+2028 and U+2029 are escaped although JSON allows them raw, because JavaScript before ES2019
// ended a line at them, even inside a string. Their neighbours in the table differ only in the
// third byte, so a test of the first two bytes would escape too much.
TEST(ScriptString, EscapesWhatWouldEndOrBreakTheLiteral)
{
    struct Case {
        const char* what;
        // A std::string, so that the `s` suffix can carry a NUL inside the text; a plain literal
        // would be cut off there.
        std::string text;
        std::string literal;
    };
    // The number of replacements follows from where a sequence stops being possible. E2 80 is a
    // good beginning, so cut off it gives one. C0 can never begin a character and AF is then a
    // stray, which gives two. A0 may not follow ED, so ED A0 80 gives three.
    const Case cases[] = {
        { "ordinary text", "Lesson 3 is ready", R"("Lesson 3 is ready")" },
        { "an event message", R"({"event":"sync","payload":5})", R"("{\"event\":\"sync\",\"payload\":5}")" },
        { "empty", "", R"("")" },
        { "double quote", "say \"hi\"", R"("say \"hi\"")" },
        { "single quote stays", "it's", R"("it's")" },
        { "backslash", R"(C:\dir\)", R"("C:\\dir\\")" },
        { "line ends", "a\nb\rc", R"("a\nb\rc")" },
        { "tab, backspace, form feed", "\t\b\f", R"("\t\b\f")" },
        { "NUL", "a\0b"s, R"("a\u0000b")" },
        { "other control characters", "\x01\x1B\x1F", R"("\u0001\u001b\u001f")" },
        { "DEL is no line end", "\x7F", "\"\x7F\"" },
        { "U+2028", "a\xE2\x80\xA8z", R"("a\u2028z")" },
        { "U+2029", "a\xE2\x80\xA9z", R"("a\u2029z")" },
        { "both, twice, side by side", "\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xA8", R"("\u2028\u2029\u2028")" },
        { "their neighbours U+2027 and U+202A stay", "\xE2\x80\xA7\xE2\x80\xAA", "\"\xE2\x80\xA7\xE2\x80\xAA\"" },
        { "other UTF-8 stays", "Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x93\x9A", "\"Caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x93\x9A\"" },
        // Each maximal part of a broken sequence becomes one U+FFFD, as a browser decodes it.
        { "a byte that never starts a character", "a\xFF" "b", "\"a"s + replacement + "b\"" },
        { "a stray continuation byte", "\x80", "\""s + replacement + "\"" },
        { "a sequence cut off at the end", "a\xE2\x80", "\"a"s + replacement + "\"" },
        { "a sequence cut off by a quote", "\xE2\"", "\""s + replacement + "\\\"\"" },
        { "an overlong slash", "\xC0\xAF", "\""s + replacement + replacement + "\"" },
        { "a UTF-16 surrogate", "\xED\xA0\x80", "\""s + replacement + replacement + replacement + "\"" },
        { "broken bytes before U+2028", "\xFF\xE2\x80\xA8", "\""s + replacement + "\\u2028\"" },
    };
    for (const auto& test : cases)
        EXPECT_EQ(script_string_literal(test.text), test.literal) << test.what;
}

// Whatever a single byte is, the literal holds no raw control character and reads back
// as that byte, or as U+FFFD where the byte alone is not UTF-8.
TEST(ScriptString, EveryByteGivesAClosedLiteralThatReadsBack)
{
    // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
    for (int byte = 0; byte < 256; ++byte) {
        std::string text(1, static_cast<char>(byte));
        std::string literal = script_string_literal(text);
        // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
        // without the cast.
        for (char c : literal)
            ASSERT_GE(static_cast<unsigned char>(c), 0x20) << "byte " << byte;
        // The last argument turns exceptions off: a bad literal gives a value that is not a
        // string, and the next line reports it with its byte.
        auto read = nlohmann::json::parse(literal, nullptr, false);
        ASSERT_TRUE(read.is_string()) << "byte " << byte;
        EXPECT_EQ(read.get<std::string>(), byte < 0x80 ? text : replacement) << "byte " << byte;
    }
}

} // namespace
