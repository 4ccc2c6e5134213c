// The built program started in the ways a session or a user may start it:
// with standard descriptors closed, and together with the window manager.
//
// Closed descriptors: the program is started through the shell, which
// closes some of descriptors 0 to 2 and then runs it in its own place (the
// same process); the desktop's Xft.dpi is no density, so the program writes
// a warning to standard error as it starts.  It must show its window, draw
// the ball, hold /dev/null where it was started without a descriptor, and
// end on the window manager's close with exit code 0.
//
// Together with the window manager: a session starts its window manager and
// its programs at once.  Each start here is a fresh server; openbox is
// started on it and the program as soon as openbox announces itself
// (_NET_SUPPORTING_WM_CHECK on the root), and the die window must come up
// managed and in the normal state, every time.  Openbox, just started, now
// and then leaves the map request unread until another event reaches it, so
// the rounds repeat the race often.  A window manager of the test's own
// (the test's connection redirecting the root's children) shows the rule
// itself: a map request it drops, and an unmapping it does without
// minimising, are followed by a new map request; a minimised window is left
// to it.
//
// Screens of every depth: on a screen of 16 or 30 bits the server also has
// a 32-bit TrueColor visual, which the program draws on; without the
// Composite extension a 15- or 16-bit screen has none, and the program
// draws on the screen's own.  Either way the window shows the skin's
// colours, read back from the window itself, as exactly as its visual
// holds them.  An 8-bit screen of colour maps is refused with the reason.
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/AwaitEvent.h"
#include "tests/e2e/Desktop.h"

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <vector>

// Last: its macros (None, Bool...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using e2e::awaitEvent;

using diewindow::Skin;
using diewindow::WindowAt;

// ---- Closed descriptors ------------------------------------------------------

struct ClosedDescriptors {
    const char* name;
    const char* redirections; // the shell's, before it runs the program
    std::vector<int> closed;
};

void PrintTo(const ClosedDescriptors& c, std::ostream* out) {
    *out << c.name;
}

class StartedWithout : public ::testing::TestWithParam<ClosedDescriptors> {};

TEST_P(StartedWithout, ShowsTheDieHoldsDevNullInTheirPlaceAndEndsWithZero) {
    const ClosedDescriptors& c = GetParam();
    e2e::Desktop& desktop = e2e::desktop();
    desktop.setResources("Xft.dpi:\tnone\n");
    auto program = desktop.start(
        "/bin/sh", {"-c", std::string("exec \"$0\" ") + c.redirections, TUMBALO_PROGRAM});
    const unsigned long window = desktop.findWindow(program->pid());
    ASSERT_NE(window, 0u) << "no die window; exit " << program->waitForExit(0).value_or(-1);
    const std::uint32_t ball = e2e::asset("skin.png").at(Skin.x, Skin.y) & 0xFFFFFF;
    EXPECT_TRUE(e2e::waitUntil(
        [&] { return desktop.pixel(WindowAt.x + Skin.x, WindowAt.y + Skin.y) == ball; }));
    for (int fd : c.closed) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(
            "/proc/" + std::to_string(program->pid()) + "/fd/" + std::to_string(fd), error);
        EXPECT_EQ(target.string(), "/dev/null") << "descriptor " << fd;
    }
    desktop.requestClose(window);
    EXPECT_EQ(program->waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , StartedWithout,
    ::testing::Values(ClosedDescriptors{"StandardError", "2>&-", {2}},
                      ClosedDescriptors{"StandardInputAndOutput", "<&- >&-", {0, 1}},
                      ClosedDescriptors{"AllThree", "<&- >&- 2>&-", {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ClosedDescriptors>& p) { return std::string(p.param.name); });

// ---- Together with the window manager ------------------------------------------

constexpr int Rounds = 5;
constexpr int StartsPerRound = 40;

class StartingWithTheWindowManager : public ::testing::TestWithParam<int> {};

TEST_P(StartingWithTheWindowManager, EveryStartShowsTheDieWindowManaged) {
    for (int start = 1; start <= StartsPerRound; ++start) {
        e2e::Desktop desktop(false);
        Display* watch = XOpenDisplay(desktop.display().c_str());
        ASSERT_NE(watch, nullptr);
        const Window root = DefaultRootWindow(watch);
        const Atom check = XInternAtom(watch, "_NET_SUPPORTING_WM_CHECK", False);
        XSelectInput(watch, root, PropertyChangeMask);
        XSync(watch, False);
        desktop.launchWindowManager();
        const bool announced =
            awaitEvent(watch, PropertyNotify, [&](const XEvent& e) {
                return e.xproperty.atom == check && e.xproperty.state == PropertyNewValue;
            }).has_value();
        XCloseDisplay(watch);
        ASSERT_TRUE(announced) << "openbox did not announce itself";
        auto program = desktop.start(TUMBALO_PROGRAM);
        const unsigned long window = desktop.findWindow(program->pid());
        ASSERT_NE(window, 0u) << "start " << start << " of round " << GetParam()
                              << " lost the die window; stderr: " << program->errors();
        EXPECT_EQ(desktop.wmState(window), 1L) << "start " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(, StartingWithTheWindowManager, ::testing::Range(1, Rounds + 1));

TEST(UnderAWindowManagerThatLeavesItUnmapped, TheDieWindowAsksAgainUnlessItIsMinimised) {
    e2e::Desktop bare(false);
    Display* wm = XOpenDisplay(bare.display().c_str());
    ASSERT_NE(wm, nullptr);
    const Window root = DefaultRootWindow(wm);
    XSelectInput(wm, root, SubstructureRedirectMask);
    XSync(wm, False);
    auto program = bare.start(TUMBALO_PROGRAM);
    auto mapRequest = [&](double seconds = e2e::DefaultDeadline) {
        auto e = awaitEvent(
            wm, MapRequest, [](const XEvent&) { return true; }, seconds);
        return e ? e->xmaprequest.window : 0ul;
    };
    const std::uint32_t ball = e2e::asset("skin.png").at(Skin.x, Skin.y) & 0xFFFFFF;
    auto shown = [&](Window w) {
        return e2e::waitUntil([&] {
            return bare.viewable(w) && bare.pixel(WindowAt.x + Skin.x, WindowAt.y + Skin.y) == ball;
        });
    };

    // The first request is dropped: a second one comes.
    const Window die = mapRequest();
    ASSERT_NE(die, 0ul) << "no map request; stderr: " << program->errors();
    EXPECT_EQ(mapRequest(), die) << "the dropped map was not asked for again";
    XMapWindow(wm, die);
    XSync(wm, False);
    EXPECT_TRUE(shown(die));

    // Unmapped, not minimised: asked for again.
    XUnmapWindow(wm, die);
    XSync(wm, False);
    EXPECT_EQ(mapRequest(), die) << "the unmapped window was not asked for again";
    XMapWindow(wm, die);
    XSync(wm, False);
    EXPECT_TRUE(shown(die));

    // Minimised (WM_STATE iconic, then unmapped): left alone.
    const Atom wmState = XInternAtom(wm, "WM_STATE", False);
    long iconic[2] = {IconicState, 0};
    XChangeProperty(wm, die, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(iconic), 2);
    XUnmapWindow(wm, die);
    XSync(wm, False);
    EXPECT_EQ(mapRequest(3.0), 0ul) << "a minimised window was mapped again";
    XCloseDisplay(wm);
}

// ---- Screens of every depth -----------------------------------------------------

struct Screen {
    const char* name;
    const char* screen; // Xvfb's -screen 0 argument
    std::vector<std::string> serverArguments;
    bool shown; // false: refused
};

void PrintTo(const Screen& screen, std::ostream* out) {
    *out << screen.name;
}

class OnAScreenOf : public ::testing::TestWithParam<Screen> {};

TEST_P(OnAScreenOf, TheDieShowsTheSkinsColoursOrIsRefusedWithTheReason) {
    const Screen& c = GetParam();
    e2e::Desktop bare(false, c.screen, c.serverArguments);
    auto program = bare.start(TUMBALO_PROGRAM);
    if (!c.shown) {
        EXPECT_EQ(program->waitForExit(), 1);
        EXPECT_EQ(program->errors(),
                  "tumbalo: the X display " + bare.display() +
                      " cannot show the program's colours: it has no TrueColor visual of 15 "
                      "bits or more (its default visual is 8-bit PseudoColor)\n");
        return;
    }
    const unsigned long window = bare.findWindow(program->pid());
    ASSERT_NE(window, 0u) << program->errors();

    Display* d = XOpenDisplay(bare.display().c_str());
    ASSERT_NE(d, nullptr);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(d, window, &attributes));
    const Visual* visual = attributes.visual;
    // The window's pixel at x, y as 0xRRGGBB, each channel scaled up from
    // the visual's bits, and how far a channel may be from the picture's.
    auto channel = [](unsigned long p, unsigned long mask) {
        const int shift = std::countr_zero(mask);
        const unsigned long maximum = mask >> shift;
        return int(((p & mask) >> shift) * 255 / maximum);
    };
    const int slack = 255 / int(visual->green_mask >> std::countr_zero(visual->green_mask)) + 1;
    const forms::Picture skin = e2e::asset("skin.png");
    const std::array<std::array<int, 2>, 3> points{{{100, 170}, {30, 100}, {170, 100}}};
    std::string seen;
    const bool matches = e2e::waitUntil([&] {
        seen.clear();
        bool all = true;
        for (const auto& [x, y] : points) {
            XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
            if (!image)
                return false;
            const unsigned long p = XGetPixel(image, 0, 0);
            XDestroyImage(image);
            const std::uint32_t want = skin.at(x, y);
            const int got[3] = {channel(p, visual->red_mask), channel(p, visual->green_mask),
                                channel(p, visual->blue_mask)};
            for (int i = 0; i < 3; ++i)
                all &= std::abs(got[i] - int((want >> (16 - 8 * i)) & 0xff)) <= slack;
            // Not " " + a temporary: GCC 12 at -O3 reports a false overlap.
            seen += ' ';
            seen += std::to_string(got[0]) + "," + std::to_string(got[1]) + "," +
                    std::to_string(got[2]);
        }
        return all;
    });
    EXPECT_TRUE(matches) << "depth " << attributes.depth << ", read back" << seen;
    XCloseDisplay(d);
}

INSTANTIATE_TEST_SUITE_P(
    , OnAScreenOf,
    ::testing::Values(
        Screen{"Depth16", "1280x1024x16", {}, true}, Screen{"Depth30", "1280x1024x30", {}, true},
        Screen{"Depth16WithoutComposite", "1280x1024x16", {"-extension", "Composite"}, true},
        Screen{"Depth15WithoutComposite", "1280x1024x15", {"-extension", "Composite"}, true},
        Screen{"Depth8", "1280x1024x8", {}, false}),
    [](const ::testing::TestParamInfo<Screen>& p) { return std::string(p.param.name); });

} // namespace
