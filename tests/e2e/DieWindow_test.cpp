// The built program on a private X server with openbox: what the server
// says the die window is and shows, at the density the layout was made at
// and at twice that, where every pixel of the window is a 2 x 2 block.
#include "die/Die.h"
#include "forms/Picture.h"
#include "forms/Region.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using diewindow::PipSlots;
using diewindow::WindowAt;

using e2e::asset;
using e2e::readAsset;

struct Density {
    int pixelsPerInch; // as the desktop sets Xft.dpi
    int factor;        // the die window's
};

class DieWindow : public ::testing::TestWithParam<Density> {
protected:
    void SetUp() override {
        desktop().setResources("Xft.dpi:\t" + std::to_string(GetParam().pixelsPerInch) + "\n");
        program_ = desktop().start(TUMBALO_PROGRAM);
        window_ = desktop().findWindow(program_->pid());
        ASSERT_NE(window_, 0u) << "no die window; stderr: " << program_->errors();
    }
    void TearDown() override {
        if (window_ != 0 && program_->waitForExit(0) == std::nullopt) {
            desktop().requestClose(window_);
            program_->waitForExit();
        }
    }

    static e2e::Desktop& desktop() { return e2e::desktop(); }

    static int k() { return GetParam().factor; }

    // What the screen shows of the die window's client area, row by row.
    std::vector<std::uint32_t> screen() {
        return desktop().pixels({WindowAt.x, WindowAt.y, 199 * k(), 200 * k()});
    }
    // The pixel that shows the layout's x, y, at the upper-left of its block.
    static std::uint32_t at(const std::vector<std::uint32_t>& shot, int x, int y) {
        return shot[std::size_t(y * k() * 199 * k() + x * k())];
    }

    // Which pips the screen shows: a pip's middle pixel is the red of the pip
    // picture; hidden, it shows the skin (or the roll picture) beneath.
    std::array<bool, 7> shownPips(const std::vector<std::uint32_t>& shot) {
        const forms::Picture pip = asset("pip.png");
        std::array<bool, 7> shown{};
        for (int s = 0; s < 7; ++s)
            shown[s] =
                at(shot, PipSlots[s].x + 12, PipSlots[s].y + 12) == (pip.at(12, 12) & 0xFFFFFF);
        return shown;
    }

    std::unique_ptr<e2e::Program> program_;
    unsigned long window_ = 0;
};

TEST_P(DieWindow, StandsAtItsPlaceUndecoratedAndCutToTheStoredShape) {
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().viewable(window_); }));
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    const auto frame = desktop().frameExtents(window_);
    if (frame) {
        EXPECT_EQ(*frame, (std::array<long, 4>{0, 0, 0, 0}));
    }

    const auto stored = forms::decodeMask(readAsset("skin.mask"));
    ASSERT_TRUE(stored);
    std::vector<e2e::Box> expected;
    for (const forms::Rect& r : *stored)
        expected.push_back({r.left * k(), r.top * k(), r.width() * k(), r.height() * k()});
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Bounding), expected);
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Input), expected);
}

TEST_P(DieWindow, ShowsOneFaceComposedExactlyOfSkinRollPictureAndPips) {
    // Wait for a face: some pip shown.
    std::vector<std::uint32_t> shot;
    ASSERT_TRUE(e2e::waitUntil([&] {
        shot = screen();
        const auto shown = shownPips(shot);
        return std::find(shown.begin(), shown.end(), true) != shown.end();
    })) << "no face appeared";

    const auto shown = shownPips(shot);
    bool isAFace = false;
    for (const auto& row : die::FacePips)
        isAFace |= std::equal(row.begin(), row.end(), shown.begin());
    EXPECT_TRUE(isAFace) << "the pips shown are no row of the face table";

    // Every pixel of the shape is what the layout composes: the skin, the
    // roll picture over its corner, the shown pips over both, their key grey
    // left out.  So no pixel shows light grey corners or the form's colour.
    // Enlarged, each of those pixels is a block of one colour.
    const forms::Picture skin = asset("skin.png"), roll = asset("roll.png"), pip = asset("pip.png");
    const auto shape = forms::decodeMask(readAsset("skin.mask")).value();
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 199; ++x) {
            if (!forms::regionContains(shape, x, y))
                continue;
            const std::uint32_t seen = at(shot, x, y);
            for (int dy = 0; dy < k(); ++dy)
                for (int dx = 0; dx < k(); ++dx) {
                    const std::size_t i = std::size_t((y * k() + dy) * 199 * k() + x * k() + dx);
                    if (shot[i] != seen && ++wrong <= 5)
                        ADD_FAILURE() << "block " << x << "," << y << " is not of one colour";
                }
            std::uint32_t expected = skin.at(x, y);
            if (x < 83 && y < 83)
                expected = roll.at(x, y);
            for (int s = 0; s < 7; ++s) {
                const int px = x - PipSlots[s].x, py = y - PipSlots[s].y;
                if (shown[s] && px >= 0 && px < 25 && py >= 0 && py < 25 &&
                    pip.at(px, py) != pip.keyColour())
                    expected = pip.at(px, py);
            }
            if (seen != (expected & 0xFFFFFF) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " shows " << std::hex << seen
                              << ", not " << (expected & 0xFFFFFF);
            }
        }
    EXPECT_EQ(wrong, 0);
}

TEST_P(DieWindow, CloseFromTheWindowManagerEndsWithExitCodeZero) {
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().viewable(window_); }));
    desktop().requestClose(window_);
    EXPECT_EQ(program_->waitForExit(), 0);
    EXPECT_EQ(program_->errors(), "");
}

INSTANTIATE_TEST_SUITE_P(, DieWindow, ::testing::Values(Density{96, 1}, Density{192, 2}),
                         [](const ::testing::TestParamInfo<Density>& param) {
                             return std::to_string(param.param.pixelsPerInch) + "dpi";
                         });

TEST(DieWindowWithoutDisplay, SaysSoAndExitsWithCodeOne) {
    e2e::Program program("env", {"-u", "DISPLAY", TUMBALO_PROGRAM}, "");
    EXPECT_EQ(program.waitForExit(), 1);
    EXPECT_NE(program.errors().find("cannot open the X display"), std::string::npos)
        << program.errors();
}

// On a screen too small for the designed place 356,219, the die window
// stands wholly on the screen, moved the least from there: with a window
// manager and without; and at a density whose whole factor (10 at 960 ppi)
// would make it larger than the screen, at the largest factor that fits.
struct SmallScreen {
    const char* name;
    const char* screen;
    bool windowManager;
    std::array<int, 2> place;
    int pixelsPerInch = 96;
    int factor = 1;
};

void PrintTo(const SmallScreen& screen, std::ostream* out) {
    *out << screen.name;
}

class DieWindowOnASmallScreen : public ::testing::TestWithParam<SmallScreen> {};

TEST_P(DieWindowOnASmallScreen, StandsWhollyOnIt) {
    const SmallScreen& c = GetParam();
    e2e::Desktop desktop(c.windowManager, c.screen);
    if (c.pixelsPerInch != 96)
        desktop.setResources("Xft.dpi:\t" + std::to_string(c.pixelsPerInch) + "\n");
    const std::unique_ptr<e2e::Program> program = desktop.start(TUMBALO_PROGRAM);
    const unsigned long window = desktop.findWindow(program->pid());
    ASSERT_NE(window, 0u) << "no die window; stderr: " << program->errors();
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop.position(window) == c.place; }))
        << desktop.position(window)[0] << "," << desktop.position(window)[1];
    EXPECT_EQ(desktop.size(window), (std::array<int, 2>{199 * c.factor, 200 * c.factor}));
    // The window manager's close (a bare server's program is ended by the
    // rig).
    if (c.windowManager) {
        desktop.requestClose(window);
        EXPECT_EQ(program->waitForExit(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , DieWindowOnASmallScreen,
    ::testing::Values(SmallScreen{"Bare320x240", "320x240x24", false, {121, 40}},
                      SmallScreen{"Openbox320x240", "320x240x24", true, {121, 40}},
                      SmallScreen{"Openbox480x320", "480x320x24", true, {281, 120}},
                      SmallScreen{
                          "Openbox1280x1024At960ppi", "1280x1024x24", true, {285, 24}, 960, 5}),
    [](const ::testing::TestParamInfo<SmallScreen>& param) { return param.param.name; });

} // namespace
