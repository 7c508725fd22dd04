#include "base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillorn;

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    struct Case {
        std::string bytes;
        std::string_view text;
    };
    // RFC 4648, section 10, then bytes that use the last two letters and every bit.
    const Case cases[] = {
        { "foobar", "Zm9vYmFy" },
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { std::string("\xfb\xff\xbf", 3), "+/+/" },
        { std::string("\x00\x00\x00\xff", 4), "AAAA/w==" },
    };
    for (const auto& test : cases) {
        EXPECT_EQ(base64_encode(test.bytes), test.text);
        auto decoded = base64_decode(test.text);
        ASSERT_TRUE(decoded) << test.text << ": " << decoded.error();
        EXPECT_EQ(*decoded, test.bytes) << test.text;
    }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip)
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    for (std::size_t length = 0; length <= bytes.size(); length += 85) {
        auto decoded = base64_decode(base64_encode(bytes.substr(0, length)));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, bytes.substr(0, length)) << length << " bytes";
    }
}

TEST(Base64, RefusesWhatItWouldNotWrite)
{
    const std::string_view refused[] = {
        "Zm9",        // cut short
        "Zm9vY",
        "Zm9v\n",     // white space
        "Zm 9v",
        "Zm9-",       // the URL alphabet
        "Zm9_",
        "Z===",       // more padding than a group can have
        "Zg==Zm8=",   // padding inside
        "=m9v",
        "Zm9v\xc3\xa9==",  // not ASCII
    };
    for (auto text : refused)
        EXPECT_FALSE(base64_decode(text)) << text;
}
