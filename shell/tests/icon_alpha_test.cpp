/*
 * Runs two icon helpers over tables of cases: the fallback for a reported size, and the filling in
 * of alpha, which edits a pixel buffer in place from a mask beside it.
 */
#include "icon_alpha.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quillorn {
namespace {

TEST(IconSize, TakesThirtyTwoWhereTheSystemReportsLessThanOne)
{
    struct Case {
        int reported;
        int expected;
    };
    // Zero and negative reports give 32, but 16 is kept although it is smaller than the fallback:
    // 32 is a default, not a minimum.
    for (auto [reported, expected] : { Case { 32, 32 }, Case { 48, 48 }, Case { 16, 16 }, Case { 0, 32 }, Case { -5, 32 } })
        EXPECT_EQ(icon_size_or_default(reported), expected) << reported;
}

TEST(IconAlpha, FollowsTheMaskOnlyWhenNoPixelHasAlpha)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pixels;
        std::vector<std::uint8_t> mask;
        std::vector<std::uint8_t> expected;
    };
    // A pixel is four bytes with alpha last, and the mask has one byte per pixel, so mask 0, 1, 0
    // gives alphas 255, 0, 255. In the second case a single alpha of 128 is enough to leave the
    // two zero alphas alone, even with a mask of zeros.
    const Case cases[] = {
        { "no alpha anywhere: opaque where the mask is 0, clear elsewhere",
            { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0 }, { 0, 1, 0 },
            { 1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 255 } },
        { "one pixel with alpha: the image keeps its own",
            { 1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 0 }, { 0, 0, 0 },
            { 1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9, 0 } },
        { "any nonzero mask byte counts as transparent",
            { 0, 0, 0, 0, 0, 0, 0, 0 }, { 255, 0 },
            { 0, 0, 0, 0, 0, 0, 0, 255 } },
        { "an empty icon stays empty", {}, {}, {} },
    };
    for (const auto& test : cases) {
        // The function changes the buffer it is given and the table is const, so each case works
        // on a copy.
        auto pixels = test.pixels;
        take_alpha_from_mask_when_absent(pixels, test.mask);
        EXPECT_EQ(pixels, test.expected) << test.name;
    }
}

} // namespace
} // namespace quillorn
