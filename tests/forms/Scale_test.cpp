// The arithmetic of fitting a layout to another screen density.
#include "forms/Scale.h"
#include "platform/null/NullPlatform.h"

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

// The scale a form gets on a screen: none at its own density; by the text
// height where it gives one; else by the whole factor, cut to the largest at
// which its window still fits its monitor's work area.
TEST(Scale, AFormsScreenScaleFollowsItsTextOrTheLargestWholeFactorThatFits) {
    platform::null::NullPlatform system;
    system.setMonitors({{0, 0, 1920, 1080}});
    const forms::FormDesign skin{96, 0, {"MS Sans Serif", -11}, {356, 219, 555, 419}};
    const struct {
        int pixelsPerInch;
        std::optional<int> factor;
    } cases[] = {{96, std::nullopt}, {120, 1}, {192, 2}, {288, 3}, {960, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelsPerInch);
        system.setPixelsPerInch(c.pixelsPerInch);
        const std::optional<forms::Scale> scale = forms::screenScale(system, skin);
        ASSERT_EQ(scale.has_value(), c.factor.has_value());
        if (!scale)
            continue;
        EXPECT_EQ(scale->pictures, *c.factor);
        EXPECT_EQ(scale->place(199), 199 * *c.factor);
        EXPECT_EQ(scale->fontHeight(-11), forms::mulDiv(-11, c.pixelsPerInch, 96));
    }
    system.setWorkAreas({{0, 0, 1920, 990}}); // a panel: 1000 rows no longer fit
    system.setPixelsPerInch(960);
    EXPECT_EQ(forms::screenScale(system, skin)->pictures, 4);

    // With a text height the places follow the font's measured text, and
    // the pictures the whole factor whatever the screen's size.
    const forms::FormDesign dialog{96, 13, {"MS Sans Serif", -11}, {298, 197, 539, 397}};
    system.setPixelsPerInch(192);
    const std::optional<forms::Scale> scale = forms::screenScale(system, dialog);
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->denominator, 13);
    EXPECT_EQ(scale->numerator, system.textExtent("0", {"MS Sans Serif", -22}).height);
    EXPECT_EQ(scale->pictures, 2);
}

} // namespace
