/*
 * Pins z85_encode to known outputs and to its refusal of uneven lengths, then checks the length,
 * alphabet and uniqueness of the keys from make_invoke_key.
 */
#include "invoke_key.h"
#include "z85.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace quillorn;

TEST(Z85, EncodesTheReferenceVectors)
{
    // The reference example of the Z85 definition, and the ends of the alphabet.
    std::array<std::uint8_t, 8> hello { 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B };
    EXPECT_EQ(z85_encode(hello).value(), "HelloWorld");

    std::array<std::uint8_t, 4> zeros {};
    EXPECT_EQ(z85_encode(zeros).value(), "00000");
    std::array<std::uint8_t, 4> ones { 0xFF, 0xFF, 0xFF, 0xFF };
    // 0xFFFFFFFF in base 85 has the digits 82, 23, 54, 12, 0, which index the alphabet as %, n, S,
    // c, 0.
    EXPECT_EQ(z85_encode(ones).value(), "%nSc0");
    EXPECT_EQ(z85_encode({}).value(), "");
}

TEST(Z85, RefusesByteCountsThatAreNotAMultipleOfFour)
{
    std::array<std::uint8_t, 5> five {};
    auto encoded = z85_encode(five);
    ASSERT_FALSE(encoded);
    EXPECT_NE(encoded.error().find("multiple of four"), std::string::npos);
}

TEST(InvokeKey, IsTwentyZ85CharactersAndDiffersEveryTime)
{
    const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    std::set<std::string> keys;
    for (int i = 0; i < 64; ++i) {
        auto key = make_invoke_key();
        ASSERT_TRUE(key) << key.error();
        // Z85 turns four bytes into five characters, so 20 characters carry 16 bytes.
        ASSERT_EQ(key->size(), 20u);
        EXPECT_EQ(key->find_first_not_of(alphabet), std::string::npos) << *key;
        keys.insert(*key);
    }
    // The set drops duplicates, so one repeated key would leave fewer than 64.
    EXPECT_EQ(keys.size(), 64u);
}
