// The arithmetic of fitting a layout to another screen density.
#include "forms/Scale.h"

#include <gtest/gtest.h>

namespace {

TEST(Scale, MulDivRoundsToTheNearestWithHalvesAwayFromZero) {
    struct Case {
        int value, numerator, denominator, expected;
    };
    for (const Case c : {Case{-11, 192, 96, -22}, Case{-11, 120, 96, -14}, Case{-11, 144, 96, -17},
                         Case{5, 3, 2, 8}, Case{-5, 3, 2, -8}, Case{233, 25, 13, 448},
                         Case{0, 7, 3, 0}, Case{7, 1, 1, 7}})
        EXPECT_EQ(forms::mulDiv(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " * " << c.numerator << " / " << c.denominator;
}

TEST(Scale, WholeFactorIsTheNearestWithHalvesDownAndAtLeastOne) {
    struct Case {
        int screen, expected;
    };
    for (const Case c : {Case{48, 1}, Case{96, 1}, Case{120, 1}, Case{144, 1}, Case{145, 2},
                         Case{192, 2}, Case{240, 2}, Case{241, 3}, Case{288, 3}})
        EXPECT_EQ(forms::wholeFactor(c.screen, 96), c.expected) << c.screen;
}

TEST(Scale, EnlargesEveryPixelIntoASquareBlock) {
    const forms::Picture small{2, 1, {0xFF000001u, 0x00000002u}};
    const forms::Picture big = forms::enlarged(small, 3);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(big.at(x, y), small.at(x / 3, 0)) << x << "," << y;
}

} // namespace
