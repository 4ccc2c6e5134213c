// A scroll bar on its own (arrows, track, thumb), and the scroll area that
// lays two of them out, holds the offset and the bar being held.
#include "forms/ScrollArea.h"

#include <gtest/gtest.h>

namespace {

using forms::ScrollArea;
using forms::ScrollBar;
using platform::Point;
using platform::Rect;

// A vertical bar 100 high for 300 pixels of which 100 show: arrows of 16,
// a track of 68 and a thumb of 22 on it.
class VerticalBar : public ::testing::Test {
protected:
    void SetUp() override { bar.layout({184, 0, 200, 100}, 300, 100); }
    ScrollBar bar{ScrollBar::Kind::Vertical};
};

TEST_F(VerticalBar, ArrowsStepTheTrackPagesAndEveryMoveStaysInRange) {
    EXPECT_FALSE(bar.press({190, 5})) << "already at the top";
    EXPECT_EQ(bar.position(), 0);
    EXPECT_TRUE(bar.press({190, 95})); // the lower arrow
    EXPECT_EQ(bar.position(), ScrollBar::Step);
    EXPECT_TRUE(bar.press({190, 80})); // the track below the thumb
    EXPECT_EQ(bar.position(), ScrollBar::Step + 100);
    EXPECT_TRUE(bar.press({190, 20})); // the track above it
    EXPECT_EQ(bar.position(), ScrollBar::Step);
    EXPECT_TRUE(bar.scrollTo(1000));
    EXPECT_EQ(bar.position(), 200) << "range less page";
    EXPECT_FALSE(bar.scrollBy(1));
    EXPECT_TRUE(bar.scrollTo(-5));
    EXPECT_EQ(bar.position(), 0);
}

TEST_F(VerticalBar, AHeldThumbFollowsThePointerAndNothingElseDrags) {
    EXPECT_FALSE(bar.press({190, 20})) << "the thumb, at 16 to 38, only taken hold of";
    EXPECT_TRUE(bar.held());
    EXPECT_TRUE(bar.drag({190, 43})); // 23 of the 46 pixels of room
    EXPECT_EQ(bar.position(), 100);
    EXPECT_TRUE(bar.drag({190, 500}));
    EXPECT_EQ(bar.position(), 200);
    EXPECT_TRUE(bar.drag({190, -500}));
    EXPECT_EQ(bar.position(), 0);
    bar.release();
    EXPECT_FALSE(bar.held());
    EXPECT_FALSE(bar.drag({190, 60}));

    EXPECT_TRUE(bar.press({190, 95})); // an arrow is held, but does not drag
    EXPECT_FALSE(bar.drag({190, 60}));
    EXPECT_EQ(bar.position(), ScrollBar::Step);
}

TEST_F(VerticalBar, LaidOutAgainItKeepsItsPositionInRangeAndHiddenItGoesBackToZero) {
    bar.scrollTo(200);
    bar.layout({184, 0, 200, 100}, 250, 100);
    EXPECT_EQ(bar.position(), 150);
    bar.layout({184, 0, 200, 100}, 80, 100);
    EXPECT_EQ(bar.position(), 0) << "everything shows";
    bar.scrollTo(50);
    bar.layout({}, 300, 100);
    EXPECT_FALSE(bar.shown());
    EXPECT_EQ(bar.position(), 0);
}

// A client area of 100 x 100 and controls reaching as far as the extent.
TEST(ScrollArea, ShowsTheBarsTheExtentNeedsAndLeavesTheRestAsTheView) {
    const struct {
        const char* name;
        platform::Size extent;
        Rect horz, vert, view;
    } cases[] = {
        {"everything fits", {100, 100}, {}, {}, {0, 0, 100, 100}},
        {"too wide", {150, 84}, {0, 84, 100, 100}, {}, {0, 0, 100, 84}},
        {"too tall", {84, 150}, {}, {84, 0, 100, 100}, {0, 0, 84, 100}},
        {"too wide, and then too tall beside the bar",
         {150, 85},
         {0, 84, 84, 100},
         {84, 0, 100, 84},
         {0, 0, 84, 84}},
        {"too tall, and then too wide beside the bar",
         {85, 150},
         {0, 84, 84, 100},
         {84, 0, 100, 84},
         {0, 0, 84, 84}},
        {"both", {300, 300}, {0, 84, 84, 100}, {84, 0, 100, 84}, {0, 0, 84, 84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollArea area([] {});
        area.layout({100, 100}, c.extent);
        EXPECT_EQ(area.horzScrollBar().rect(), c.horz);
        EXPECT_EQ(area.vertScrollBar().rect(), c.vert);
        EXPECT_EQ(area.view(), c.view);
    }
}

TEST(ScrollArea, ScrollsByTheWheelAndTheBarsAndTellsEachChange) {
    int changes = 0;
    ScrollArea area([&] { ++changes; });
    area.layout({100, 100}, {80, 300});
    EXPECT_EQ(changes, 1) << "the bar appeared";

    area.wheel(-1); // towards the user: down three steps
    EXPECT_EQ(area.offset(), (Point{0, 3 * ScrollBar::Step}));
    EXPECT_EQ(area.toContent({10, 10}), (Point{10, 10 + 3 * ScrollBar::Step}));
    EXPECT_EQ(changes, 2);
    area.wheel(5);
    EXPECT_EQ(area.offset(), (Point{0, 0}));
    EXPECT_EQ(changes, 3);
    area.wheel(1);
    EXPECT_EQ(changes, 3) << "at the top already";

    EXPECT_FALSE(area.press({50, 50})) << "not on a bar";
    EXPECT_FALSE(area.holding());
    EXPECT_TRUE(area.press({90, 95})); // the lower arrow
    EXPECT_TRUE(area.holding());
    EXPECT_EQ(area.offset(), (Point{0, ScrollBar::Step}));
    EXPECT_EQ(changes, 4);
    area.release();
    EXPECT_FALSE(area.holding());

    // Everything fits again: the bar goes and the offset is 0.
    area.layout({100, 100}, {80, 90});
    EXPECT_FALSE(area.vertScrollBar().shown());
    EXPECT_EQ(area.offset(), (Point{0, 0}));
    EXPECT_EQ(area.view(), (Rect{0, 0, 100, 100}));
    EXPECT_EQ(changes, 5);
    area.layout({100, 100}, {80, 90});
    EXPECT_EQ(changes, 5) << "nothing changed";
}

TEST(ScrollArea, ABarThatGoesWhileHeldIsLetGo) {
    ScrollArea area([] {});
    area.layout({100, 100}, {80, 300});
    ASSERT_TRUE(area.press({90, 20}));
    area.layout({100, 100}, {80, 90});
    EXPECT_FALSE(area.holding());
}

} // namespace
