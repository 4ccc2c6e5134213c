// The two rectangle sums every backend and the form layer build on: what
// two rectangles share, and the least that holds both.  Empty rectangles
// (right or bottom not beyond left or top) share nothing and add nothing.
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;

TEST(Rect, IntersectionAndUnionTakeEdgesAsExclusiveAndEmptyAsNothing) {
    const struct {
        Rect a, b, common, both;
    } rows[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, {0, 0, 20, 20}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, {0, 0, 10, 10}},
        // Touching at an edge: no pixel in common.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}, {0, 0, 20, 10}},
        // Apart: nothing in common, the union spans the gap.
        {{0, 0, 2, 2}, {8, 9, 10, 12}, {}, {0, 0, 10, 12}},
        // An empty rectangle, wherever it lies, adds nothing to a union.
        {{3, 3, 3, 9}, {20, 20, 30, 30}, {}, {20, 20, 30, 30}},
        {{20, 20, 30, 30}, {-5, -5, -5, -5}, {}, {20, 20, 30, 30}},
        {{-10, -10, 0, 0}, {-5, -5, 5, 5}, {-5, -5, 0, 0}, {-10, -10, 5, 5}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a.intersection(row.b), row.common);
        EXPECT_EQ(row.b.intersection(row.a), row.common);
        EXPECT_EQ(row.a.united(row.b), row.both);
        EXPECT_EQ(row.b.united(row.a), row.both);
    }
}

} // namespace
