#include "forms/Region.h"

#include <gtest/gtest.h>

namespace {

using forms::Rect;

std::vector<std::uint8_t> stored(std::initializer_list<std::int32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::int32_t w : words)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(std::uint8_t(std::uint32_t(w) >> shift));
    return out;
}

TEST(Region, BandsUniteOverlapsJoinTouchingRunsAndMergeEqualBands) {
    // An L made of three overlapping pieces, out of order, with an empty one.
    const std::vector<Rect> pieces{
        {0, 2, 4, 4}, {0, 0, 2, 4}, {1, 0, 2, 2}, {5, 5, 5, 9}, {4, 2, 6, 4}};
    const std::vector<Rect> expected{{0, 0, 2, 2}, {0, 2, 6, 4}};
    EXPECT_EQ(forms::bandRects(pieces), expected);

    // Two separate runs in one band stay apart; the same runs on the next rows merge.
    const std::vector<Rect> apart{{0, 0, 2, 1}, {3, 0, 5, 1}, {3, 1, 5, 3}, {0, 1, 2, 3}};
    const std::vector<Rect> apartBanded{{0, 0, 2, 3}, {3, 0, 5, 3}};
    EXPECT_EQ(forms::bandRects(apart), apartBanded);
}

TEST(Region, StoredFormRoundTrips) {
    const std::vector<Rect> banded{{3, 0, 7, 1}, {1, 1, 9, 4}, {12, 1, 14, 4}};
    const auto bytes = forms::encodeMask(banded);
    ASSERT_EQ(bytes.size(), 4u + 32u + 3u * 16u);
    const auto expectedHead = stored({80, 32, 1, 3, 48, 1, 0, 14, 4});
    EXPECT_TRUE(std::equal(expectedHead.begin(), expectedHead.end(), bytes.begin()));
    EXPECT_EQ(forms::decodeMask(bytes), banded);

    // No pixel at all is a shape too, and not the same as no shape.
    const auto none = forms::encodeMask({});
    EXPECT_EQ(none, stored({32, 32, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(forms::decodeMask(none), std::vector<Rect>{});
}

TEST(Region, NoShapeOrUnusableRegionDataLeavesTheWindowRectangular) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"byte count 0", stored({0})},
        {"byte count 0, trailing bytes ignored", stored({0, 99, 99})},
        {"header shorter than 32 bytes", stored({8, 32, 1})},
        {"wrong header size", stored({48, 28, 1, 1, 16, 0, 0, 1, 1, 0, 0, 1, 1})},
        {"not made of rectangles", stored({48, 32, 2, 1, 16, 0, 0, 1, 1, 0, 0, 1, 1})},
        {"more rectangles than bytes", stored({48, 32, 1, 2, 32, 0, 0, 1, 1, 0, 0, 1, 1})},
        {"negative rectangle count", stored({32, 32, 1, -1, 0, 0, 0, 0, 0})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forms::decodeMask(c.bytes), std::nullopt) << c.what;
}

TEST(Region, ManyRowsBandInOneSweepButTooCostlyDataLeavesTheWindowRectangular) {
    // A tall shape of one run per row: banding it once took every row times
    // every rectangle, minutes for these 65536 rows.
    std::vector<Rect> rows;
    for (int y = 0; y < 65536; ++y)
        rows.push_back({y % 2, y, 10, y + 1});
    EXPECT_EQ(forms::decodeMask(forms::encodeMask(rows)), rows);

    // 2100 tall columns crossed by 2100 rows: each of some 4200 bands is
    // crossed by every column, and the banded list would run to millions of
    // rectangles.  No window has such a shape.
    std::vector<Rect> grid;
    for (int i = 0; i < 2100; ++i) {
        grid.push_back({3 * i, 0, 3 * i + 1, 4 * 2100});
        grid.push_back({0, 4 * i + 1, 3 * 2100, 4 * i + 2});
    }
    EXPECT_EQ(forms::decodeMask(forms::encodeMask(grid)), std::nullopt);
}

TEST(Region, ADamagedStreamIsAnError) {
    EXPECT_THROW(forms::decodeMask(stored({})), forms::MaskError);
    EXPECT_THROW(forms::decodeMask(stored({-4, 0})), forms::MaskError);
    EXPECT_THROW(forms::decodeMask(stored({48, 32, 1, 1, 16})), forms::MaskError);
}

TEST(Region, ContainsExcludesRightAndBottomEdges) {
    const std::vector<Rect> region{{1, 0, 3, 2}};
    EXPECT_TRUE(forms::regionContains(region, 1, 0));
    EXPECT_TRUE(forms::regionContains(region, 2, 1));
    EXPECT_FALSE(forms::regionContains(region, 3, 1));
    EXPECT_FALSE(forms::regionContains(region, 2, 2));
    EXPECT_FALSE(forms::regionContains(region, 0, 0));
}

} // namespace
