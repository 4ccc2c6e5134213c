// The built program on XWayland under weston: what the compositor shows of
// the die window and what a user's pointer and keyboard do to it there.
// Weston's window manager ignores the X SHAPE regions (it shows the whole
// window rectangle) and minimising, so those are no checks here.  Each
// click first waits until XWayland has the pointer: weston moves its
// pointer focus onto the window only after the motion.
#include "forms/Picture.h"
#include "forms/Region.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/DieFace.h"
#include "tests/e2e/Weston.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int Width = 199;
constexpr int Height = 200;

using e2e::asset;
using e2e::readAsset;

using namespace diewindow;
using platform::Point;

// Where the drag below starts, on the ball.
constexpr Point DragFrom{100, 180};

e2e::WestonDesktop& weston() {
    static std::unique_ptr<e2e::WestonDesktop> instance = std::make_unique<e2e::WestonDesktop>();
    return *instance;
}

class OnWayland : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = weston().start(TUMBALO_PROGRAM);
        window_ = weston().findWindow(program_->pid());
        ASSERT_NE(window_, 0u) << "no die window; stderr: " << program_->errors()
                               << "; weston's log:\n"
                               << weston().log();
        // The compositor draws the pointer into its picture: keep it off the die.
        screen().movePointer(1270, 1010);
        face_.emplace(screen(), [this] { return weston().position(window_); });
        ASSERT_TRUE(face_->waitForFace()) << "no first face";
    }
    void TearDown() override {
        if (window_ != 0 && program_->waitForExit(0) == std::nullopt) {
            clickAt(CloseArea);
            program_->waitForExit();
        }
    }

    static e2e::Desktop& screen() { return weston().screen(); }

    std::array<int, 2> screenAt(Point p) {
        const auto origin = weston().position(window_);
        return {origin[0] + p.x, origin[1] + p.y};
    }
    void clickAt(Point p, int button = 1) {
        const auto at = screenAt(p);
        EXPECT_TRUE(weston().movePointerOnto(at[0], at[1])) << "XWayland never had the pointer";
        screen().click(button);
    }

    // The compositor's picture of the die window's client area, row by row.
    std::vector<std::uint32_t> shot() {
        const auto origin = weston().position(window_);
        return screen().pixels({origin[0], origin[1], Width, Height});
    }

    std::unique_ptr<e2e::Program> program_;
    unsigned long window_ = 0;
    std::optional<e2e::DieFace> face_; // as the compositor shows it
};

TEST_F(OnWayland, TheDieWindowStandsAtItsPlaceWithItsShapeAndTheCompositorShowsTheBall) {
    EXPECT_EQ(weston().position(window_), (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    const auto stored = forms::decodeMask(readAsset("skin.mask"));
    ASSERT_TRUE(stored);
    std::vector<e2e::Box> expected;
    for (const forms::Rect& r : *stored)
        expected.push_back({r.left, r.top, r.width(), r.height()});
    EXPECT_EQ(weston().shape(window_, e2e::ShapeKind::Bounding), expected);
    EXPECT_EQ(weston().shape(window_, e2e::ShapeKind::Input), expected);

    // Inside the shape the compositor shows exactly what the layout
    // composes; outside it, where weston fills the rectangle, never the
    // skin's key yellow nor anything else of the skin.
    ASSERT_TRUE(face_->waitForFace());
    const std::vector<std::uint32_t> picture = shot();
    const auto face = face_->face();
    ASSERT_TRUE(face) << "the face went";
    const e2e::DieFace::Pips shown = *face;
    const forms::Picture skin = asset("skin.png"), roll = asset("roll.png"), pip = asset("pip.png");
    int wrong = 0, skinOutside = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t seen = picture[std::size_t(y * Width + x)];
            if (!forms::regionContains(*stored, x, y)) {
                skinOutside += seen == (skin.at(x, y) & 0xFFFFFF) || seen == 0xFFFF00;
                continue;
            }
            std::uint32_t want = skin.at(x, y);
            if (x < 83 && y < 83)
                want = roll.at(x, y);
            for (int s = 0; s < 7; ++s) {
                const int px = x - PipSlots[s].x, py = y - PipSlots[s].y;
                if (shown[s] && px >= 0 && px < 25 && py >= 0 && py < 25 &&
                    pip.at(px, py) != pip.keyColour())
                    want = pip.at(px, py);
            }
            if (seen != (want & 0xFFFFFF) && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << seen
                              << ", not " << (want & 0xFFFFFF);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(skinOutside, 0) << "pixels outside the shape show the skin";
}

TEST_F(OnWayland, EnterRollsThroughTheCompositor) {
    // Weston makes the new window the active one.
    EXPECT_TRUE(face_->rolls([&] { screen().key("Return"); }));
}

TEST_F(OnWayland, ClicksRollThroughTheCompositor) {
    struct Case {
        const char* what;
        std::function<void()> input;
    };
    const Case cases[] = {
        {"a click on the roll picture",
         [&] {
             clickAt(RollPicture);
         }},
        {"a right click on the ball",
         [&] {
             clickAt(Skin, 3);
         }},
        {"a double-click on the ball",
         [&] {
             clickAt(Skin);
             clickAt(Skin);
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(face_->rolls(c.input)) << c.what;
}

// Weston carries out the move the program asks for; XWayland then passes
// the release that ends it on to the program, where it rolls.
TEST_F(OnWayland, DraggingTheBallMovesTheWindowAndItsReleaseRolls) {
    const auto from = weston().position(window_);
    const auto at = screenAt(DragFrom);
    ASSERT_TRUE(weston().movePointerOnto(at[0], at[1])) << "XWayland never had the pointer";
    screen().press(1);
    int step = 0;
    EXPECT_TRUE(e2e::waitUntil([&] {
        step = std::min(step + 1, 10);
        screen().movePointer(at[0] + 60 * step / 10, at[1] + 40 * step / 10);
        return weston().position(window_) != from;
    })) << "the drag did not move the window";
    screen().movePointer(at[0] + 60, at[1] + 40);
    const std::array<int, 2> to{from[0] + 60, from[1] + 40};
    EXPECT_TRUE(e2e::waitUntil([&] { return weston().position(window_) == to; }))
        << "the window did not follow the drag";
    // The compositor's picture settles at the new place before the release.
    EXPECT_TRUE(face_->waitForFace());
    screen().release(1);
    EXPECT_TRUE(face_->sawBlank(10)) << "the release did not roll";
    EXPECT_TRUE(face_->waitForFace());
    EXPECT_EQ(weston().position(window_), to);
}

TEST_F(OnWayland, TheCloseButtonEndsTheProgramWithExitCodeZero) {
    clickAt(CloseArea);
    EXPECT_EQ(program_->waitForExit(), 0);
    EXPECT_EQ(program_->errors(), "");
}

} // namespace
