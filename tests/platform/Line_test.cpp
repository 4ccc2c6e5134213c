// The one line rasteriser the drawing backends share: which pixels a line
// covers, in which order, both ends included.
#include "platform/Line.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using platform::Point;

TEST(Line, CoversBothEndsAndOnePixelPerStepAlongItsLongerAxis) {
    const struct {
        const char* name;
        Point from, to;
        std::vector<Point> pixels;
    } rows[] = {
        {"one pixel", {3, 4}, {3, 4}, {{3, 4}}},
        {"across", {0, 0}, {3, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"upwards", {2, 2}, {2, -1}, {{2, 2}, {2, 1}, {2, 0}, {2, -1}}},
        {"diagonal, leftwards", {2, 0}, {0, 2}, {{2, 0}, {1, 1}, {0, 2}}},
        // Halfway rows round towards the end point.
        {"shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"steep", {0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    };
    for (const auto& row : rows) {
        std::vector<Point> seen;
        platform::rasterizeLine(row.from, row.to, [&](int x, int y) { seen.push_back({x, y}); });
        EXPECT_EQ(seen, row.pixels) << row.name;
    }
}

} // namespace
