/*
 * Checks that the embedded window icons come in ascending size order and that each one's PNG
 * header agrees with its declared size.
 */
#include "window_icons.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quillorn;

namespace {

// Width and height from a PNG's IHDR chunk, which always comes first.
std::pair<std::uint32_t, std::uint32_t> png_size(std::span<const std::uint8_t> png)
{
    // PNG integers are big-endian: bytes 00 00 01 00 give 256. Widening before the shift keeps a
    // high byte out of a signed int's sign bit.
    auto read32 = [&](std::size_t at) {
        return (std::uint32_t { png[at] } << 24) | (std::uint32_t { png[at + 1] } << 16) | (std::uint32_t { png[at + 2] } << 8) | png[at + 3];
    };
    return { read32(16), read32(20) };
}

} // namespace

TEST(WindowIcons, TheNineSizesAreEmbeddedAsPngsOfTheirSize)
{
    const std::vector<int> expected { 16, 24, 32, 48, 64, 72, 96, 128, 256 };
    auto icons = window_icons();
    ASSERT_EQ(icons.size(), expected.size());
    const std::uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    for (std::size_t i = 0; i < icons.size(); ++i) {
        EXPECT_EQ(icons[i].size, expected[i]);
        // Must stop the test on failure, since png_size reads up to offset 23 without a bounds
        // check.
        ASSERT_GT(icons[i].png.size(), 24u);
        EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), icons[i].png.begin()));
        auto [width, height] = png_size(icons[i].png);
        EXPECT_EQ(width, static_cast<std::uint32_t>(expected[i]));
        EXPECT_EQ(height, static_cast<std::uint32_t>(expected[i]));
    }
}
