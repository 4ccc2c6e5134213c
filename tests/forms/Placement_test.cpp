// Where windows go: the placement rules on plain rectangles, and a form and
// the stop box placed by them on the headless backend's screens.
#include "FormsFixture.h"
#include "forms/MessageBox.h"
#include "forms/Placement.h"

namespace formstest {
namespace {

using platform::Point;
using platform::Rect;
namespace placement = forms::placement;

// Two monitors side by side, the right one lower.
const std::vector<Rect> Monitors{{0, 0, 1280, 1024}, {1280, 200, 3200, 1280}};

TEST(Placement, TheMonitorOfARectangleHoldsMostOfItOrIsTheNearest) {
    const struct {
        Rect r;
        std::optional<std::size_t> expected;
    } cases[] = {
        {{10, 10, 110, 110}, 0},
        {{1200, 300, 1300, 400}, 0},   // 80 of its 100 columns on the left one
        {{1260, 300, 1360, 400}, 1},   // 80 on the right one
        {{1400, 100, 1500, 180}, 1},   // 20 above the right one, 120 beside the left one
        {{-500, -500, -400, -400}, 0}, // off every monitor, nearest the left one
        {{4000, 2000, 4100, 2100}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::monitorOf(Monitors, c.r), c.expected) << c.r.left << "," << c.r.top;
    EXPECT_EQ(placement::monitorOf({}, {0, 0, 10, 10}), std::nullopt);
}

TEST(Placement, CentringAndMovingOntoAnotherMonitor) {
    EXPECT_EQ(placement::centred({100, 50}, {0, 0, 1280, 1024}), (Point{590, 487}));
    EXPECT_EQ(placement::centred({100, 50}, {300, 200, 400, 300}), (Point{300, 225}));
    EXPECT_EQ(placement::centred({101, 51}, {0, 0, 10, 10}), (Point{-45, -20}));
    // The same offset from the corner; pulled back inside the far edges.
    EXPECT_EQ(placement::movedOnto({100, 50, 300, 250}, Monitors[0], Monitors[1]),
              (Point{1380, 250}));
    EXPECT_EQ(placement::movedOnto({1200, 900, 1280, 1000}, Monitors[0], Monitors[1]),
              (Point{2480, 1100}));
    EXPECT_EQ(placement::movedOnto({3000, 1200, 3150, 1250}, Monitors[1], Monitors[0]),
              (Point{1130, 974}));
}

// 199 x 200, the die window, on screens of every size.
TEST(Placement, AWindowStaysWhereItFitsAndOtherwiseMovesTheLeastOntoTheWorkArea) {
    const struct {
        const char* name;
        Rect r;
        Rect area;
        Point expected;
    } cases[] = {
        {"wholly inside: kept", {356, 219, 555, 419}, {0, 0, 1024, 768}, {356, 219}},
        {"touching the edges: kept", {0, 0, 199, 200}, {0, 0, 199, 200}, {0, 0}},
        {"off the right and bottom", {356, 219, 555, 419}, {0, 0, 480, 320}, {281, 120}},
        {"off only the bottom", {100, 219, 299, 419}, {0, 0, 480, 320}, {100, 120}},
        {"off the left and top", {-50, -10, 149, 190}, {0, 0, 480, 320}, {0, 0}},
        {"beneath a top panel", {356, 0, 555, 200}, {0, 30, 1024, 768}, {356, 30}},
        {"too tall: top at the top", {356, 219, 555, 419}, {0, 0, 320, 180}, {121, 0}},
        {"too big: top left at the top left", {356, 219, 555, 419}, {0, 24, 160, 120}, {0, 24}},
        {"on another monitor's area",
         {1500, 1200, 1699, 1400},
         {1280, 200, 3200, 1250},
         {1500, 1050}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::keptOn(c.r, c.area), c.expected) << c.name;
}

TEST(Placement, TheFittingFactorIsTheLargestUpToTheWantedOneThatFits) {
    const struct {
        platform::Size size;
        Rect area;
        int wanted;
        int expected;
    } cases[] = {
        {{199, 200}, {0, 0, 1920, 1080}, 2, 2},  {{199, 200}, {0, 0, 1920, 1080}, 10, 5},
        {{199, 200}, {0, 0, 1920, 1050}, 10, 5}, {{199, 200}, {0, 0, 1920, 999}, 10, 4},
        {{199, 200}, {0, 0, 597, 600}, 3, 3},    {{199, 200}, {0, 0, 596, 600}, 3, 2},
        {{199, 200}, {0, 0, 100, 100}, 3, 1},    {{199, 200}, {0, 0, 1920, 1080}, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::fittingFactor(c.size, c.area, c.wanted), c.expected)
            << c.area.width() << "x" << c.area.height() << " wanting " << c.wanted;
}

// A form's first place: designed or centred, then kept on its work area.
// The work areas: the left monitor less a top panel, the right one less a
// bottom panel.
TEST(Placement, TheFirstPlaceIsDesignedOrCentredAndThenKeptOnTheWorkArea) {
    const std::vector<Rect> areas{{0, 30, 1280, 1024}, {1280, 200, 3200, 1250}};
    const struct {
        const char* name;
        Rect designed;
        bool centre;
        std::vector<Rect> monitors, workAreas;
        Point expected;
    } cases[] = {
        {"designed, inside", {100, 100, 300, 250}, false, Monitors, areas, {100, 100}},
        {"designed, under the panel", {100, 0, 300, 150}, false, Monitors, areas, {100, 30}},
        {"designed, on the right one's panel",
         {2000, 1200, 2200, 1280},
         false,
         Monitors,
         areas,
         {2000, 1170}},
        {"centred on the first monitor",
         {2000, 1200, 2200, 1300},
         true,
         Monitors,
         areas,
         {540, 462}},
        {"centred, too tall for the work area",
         {0, 0, 200, 1010},
         true,
         Monitors,
         areas,
         {540, 30}},
        {"centred without monitors: designed", {5, 6, 105, 106}, true, {}, {}, {5, 6}},
        {"without work areas: where it is", {-50, -60, 50, 40}, false, Monitors, {}, {-50, -60}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::firstPlace(c.designed, c.centre, c.monitors, c.workAreas), c.expected)
            << c.name;
}

// A form following another's monitor: the anchor's monitor, or the first.
TEST(Placement, AFormFollowsTheMonitorOfTheFormItFollows) {
    const struct {
        const char* name;
        Rect r;
        std::optional<Rect> anchor;
        std::vector<Rect> monitors;
        std::optional<Point> expected;
    } cases[] = {
        {"the anchor on the same monitor",
         {100, 100, 300, 250},
         Rect{10, 10, 60, 60},
         Monitors,
         std::nullopt},
        {"the anchor on the right one",
         {100, 100, 300, 250},
         Rect{1500, 300, 1700, 500},
         Monitors,
         Point{1380, 300}},
        {"the anchor on the left one",
         {1400, 300, 1600, 500},
         Rect{10, 10, 60, 60},
         Monitors,
         Point{120, 100}},
        {"no anchor: the first monitor",
         {1400, 300, 1600, 500},
         std::nullopt,
         Monitors,
         Point{120, 100}},
        {"no anchor, on the first already",
         {100, 100, 300, 250},
         std::nullopt,
         Monitors,
         std::nullopt},
        {"pulled back inside the far edges",
         {1200, 900, 1280, 1000},
         Rect{2000, 300, 2100, 400},
         Monitors,
         Point{2480, 1100}},
        {"one monitor",
         {100, 100, 300, 250},
         Rect{900, 10, 960, 60},
         {{0, 0, 1280, 1024}},
         std::nullopt},
        {"no monitors", {100, 100, 300, 250}, std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::followed(c.r, c.anchor, c.monitors), c.expected) << c.name;
}

// A window cut down to a work area: its client area gives way, its frame
// stays.
TEST(Placement, AClientAreaIsCutDownSoThatItsWindowFitsTheWorkArea) {
    const platform::Edges frame{4, 23, 4, 4};
    const struct {
        const char* name;
        platform::Size client;
        platform::Edges frame;
        Rect area;
        platform::Size expected;
    } cases[] = {
        {"room enough", {233, 173}, frame, {0, 0, 1280, 994}, {233, 173}},
        {"just fitting", {1272, 967}, frame, {0, 0, 1280, 994}, {1272, 967}},
        {"too wide and too tall", {2410, 1790}, frame, {0, 0, 1280, 994}, {1272, 967}},
        {"too tall only", {300, 1790}, frame, {0, 30, 1280, 1024}, {300, 967}},
        {"a small screen", {2410, 1790}, frame, {0, 0, 320, 240}, {312, 213}},
        {"no frame", {500, 500}, {}, {100, 100, 420, 340}, {320, 240}},
        {"a screen smaller than the frame", {50, 50}, frame, {0, 0, 6, 20}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placement::fittedClient(c.client, c.frame, c.area), c.expected) << c.name;
}

// A form at its designed place and the stop box over it, on a small screen
// with a panel along its top: both wholly on the work area.
TEST_F(FormsTest, AFormAndTheStopBoxAreKeptOnASmallScreensWorkArea) {
    null.setMonitors({{0, 0, 320, 240}});
    null.setWorkAreas({{0, 20, 320, 240}});
    app.CreateForm(form);
    form->BorderStyle = forms::bsNone;
    form->Left = 356;
    form->Top = 219;
    form->ClientWidth = 199;
    form->ClientHeight = 200;
    form->Show();
    null.runUntilIdle();
    EXPECT_EQ(windowOf(*form).position(), (Point{121, 40}));
    EXPECT_EQ(form->Left, 121);
    EXPECT_EQ(form->Top, 40);

    forms::StopBox box(null, "Tumbalo", "A message much wider than the little screen it is on.",
                       form->window());
    const NullWindow& shown = null.window(&box.window());
    EXPECT_EQ(shown.position().x, 0);
    EXPECT_GE(shown.position().y, 20);
}

} // namespace
} // namespace formstest
