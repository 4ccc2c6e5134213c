// tumbalo.exe, the Windows build, under 32-bit Wine on the rig's Xvfb with
// openbox, read back through the X server as the Linux tests read the
// program's own windows.  Wine gives each Windows window an X window of the
// same place and shape, named after the executable (WM_CLASS "tumbalo.exe")
// and owned by the process the test started.  Every program here starts
// with its wall clock frozen (Wine.h), so its first face is known.
#include "die/Die.h"
#include "forms/Region.h"
#include "platform/x11/X11.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieDriver.h"
#include "tests/e2e/Wine.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdlib.h>

namespace {

using namespace diewindow;

// 2026-01-01 at the given UTC time of day.
std::time_t newYearsDayAt(int hours, int minutes) {
    return std::time_t(1767225600) + hours * 3600 + minutes * 60;
}

// The faces the die draws when it seeds at `utc`, the first one first.
e2e::FaceSequence facesAt(std::time_t utc) {
    return e2e::FaceSequence(std::uint32_t(utc % 86400) * 1000u);
}

// A time of day whose first 40 faces never repeat one after the other, so
// that every roll shows as a new face.
constexpr int QuietHours = 2, QuietMinutes = 7;

class OnWindows : public e2e::DieDriver {
protected:
    void SetUp() override { start(newYearsDayAt(QuietHours, QuietMinutes)); }

    // The program on `desktop`, in `prefix`, its wall clock frozen at `utc`.
    void start(std::time_t utc, e2e::Desktop& desktop = e2e::desktop(),
               const e2e::WinePrefix& prefix = e2e::winePrefix()) {
        std::vector<std::string> environment = prefix.environment();
        for (const std::string& setting : e2e::frozenClock(utc))
            environment.push_back(setting);
        auto program = desktop.start("wine", {TUMBALO_WINDOWS_PROGRAM}, environment);
        const unsigned long window =
            desktop.findWindowOfClass(program->pid(), "tumbalo.exe", "tumbalo.exe");
        ASSERT_NE(window, 0u) << "no die window; stderr: " << program->errors();
        drive(desktop, std::move(program), window, facesAt(utc));
    }

    // A program left with the About dialog open is closed as the taskbar
    // closes it: Wine drops the window manager's close of the disabled die,
    // which would leave the teardown to wait out its deadline.
    void TearDown() override {
        if (window_ != 0 && program_ && program_->waitForExit(0) == std::nullopt)
            e2e::probe("close", "TMainForm");
        DieDriver::TearDown();
    }
};

// The stored window shape's rectangles, each grown by `factor`; none if the
// stored shape cannot be read.
std::vector<e2e::Box> storedShape(int factor) {
    std::vector<e2e::Box> boxes;
    if (const auto stored = forms::decodeMask(e2e::readAsset("skin.mask")))
        for (const forms::Rect& r : *stored)
            boxes.push_back(
                {factor * r.left, factor * r.top, factor * r.width(), factor * r.height()});
    return boxes;
}

TEST_F(OnWindows, TheDieWindowStandsAtItsPlaceCutToTheStoredShape) {
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().viewable(window_); }));
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    EXPECT_EQ(desktop().size(window_), (std::array<int, 2>{199, 200}));
    // Wine sets the bounding shape only, which bounds the input too.
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Bounding), storedShape(1));
}

TEST_F(OnWindows, ClicksOutsideTheShapeDoNotReachTheWindow) {
    ASSERT_TRUE(waitForFace()) << "no first face";
    struct Case {
        Point at;
        int button;
        const char* what;
    };
    for (const Case& c : {Case{{5, 5}, 1, "the roll picture's yellow corner"},
                          Case{{121, 1}, 1, "the information area's corner"},
                          Case{{121, 1}, 3, "the same, right button"}}) {
        EXPECT_FALSE(rolls([&] { clickAt(c.at, c.button); }, 1.5)) << c.what;
        EXPECT_EQ(desktop().windowsOf(program_->pid()).size(), 1u) << c.what;
        // The watch would have seen a roll.
        ASSERT_TRUE(rolls([&] { clickAt(RollPicture); })) << "after " << c.what;
    }
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// At 192 pixels per inch, the density Wine gives every monitor when the
// desktop's LogPixels says so, the die window grows by the whole factor 2,
// its shape with it.
class OnWindowsAtTwiceTheDensity : public OnWindows {
protected:
    void SetUp() override {
        ASSERT_TRUE(e2e::winePrefix().setRegistryValue("HKCU\\Control Panel\\Desktop", "LogPixels",
                                                       "REG_DWORD", "192"));
        start(newYearsDayAt(QuietHours, QuietMinutes));
    }
};

TEST_F(OnWindowsAtTwiceTheDensity, TheDieWindowGrowsByTwoWithItsShape) {
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().viewable(window_); }));
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    EXPECT_EQ(desktop().size(window_), (std::array<int, 2>{398, 400}));
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Bounding), storedShape(2));
}

// The About dialog keeps its outer size, frame included, and at this
// density Windows' frame takes more of it than the 96 pixels per inch the
// layout was drawn for (under Wine 446 x 313 are left): its controls no
// longer fit, and its scroll bars show along the right and bottom edges,
// as when the user sizes it smaller.
TEST_F(OnWindowsAtTwiceTheDensity, TheAboutDialogShowsScrollBarsWhereItsFrameLeavesTooLittleRoom) {
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().viewable(window_); }));
    clickAt({2 * InfoArea.x, 2 * InfoArea.y});
    unsigned long about = 0;
    ASSERT_TRUE(e2e::waitUntil([&] {
        for (unsigned long w : desktop().windowsOf(program_->pid()))
            if (w != window_ && desktop().viewable(w))
                about = w;
        return about != 0;
    })) << "no About dialog; stderr: "
        << program_->errors();
    // The black arrows in two corners of the dialog's client area: the up
    // arrow of the bar on the right, the left arrow of the one at the bottom.
    const auto blackIn = [&](int x, int y) {
        const std::vector<std::uint32_t> pixels = desktop().pixels({x, y, 32, 32});
        return std::count(pixels.begin(), pixels.end(), 0x000000u);
    };
    long upArrow = 0, leftArrow = 0;
    EXPECT_TRUE(e2e::waitUntil([&] {
        const auto origin = desktop().position(about);
        const auto size = desktop().size(about);
        upArrow = blackIn(origin[0] + size[0] - 32, origin[1]);
        leftArrow = blackIn(origin[0], origin[1] + size[1] - 32);
        return upArrow >= 16 && leftArrow >= 16;
    })) << "no scroll bars in a client area of "
        << desktop().size(about)[0] << " x " << desktop().size(about)[1]
        << " (black in the corners: " << upArrow << ", " << leftArrow << ")";
    desktop().key("Return");
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));
}

struct FrozenTime {
    int hours;
    int minutes;
};

class OnWindowsFrozenClock : public OnWindows, public ::testing::WithParamInterface<FrozenTime> {
protected:
    void SetUp() override { start(newYearsDayAt(GetParam().hours, GetParam().minutes)); }
};

// Three times of day whose seeds draw three different faces.
TEST_P(OnWindowsFrozenClock, TheFirstFaceIsTheOneTheTimeOfDaySeeds) {
    const int face = facesAt(newYearsDayAt(GetParam().hours, GetParam().minutes)).shown();
    ASSERT_TRUE(waitForFace()) << "no first face";
    EXPECT_EQ(face_->face(), e2e::facePips(face)) << "face " << face;
}

INSTANTIATE_TEST_SUITE_P(AtThreeTimes, OnWindowsFrozenClock,
                         ::testing::Values(FrozenTime{0, 0}, FrozenTime{3, 17}, FrozenTime{6, 17}),
                         [](const ::testing::TestParamInfo<FrozenTime>& time) {
                             char name[16];
                             std::snprintf(name, sizeof name, "At%02d%02dUtc", time.param.hours,
                                           time.param.minutes);
                             return std::string(name);
                         });

TEST_F(OnWindows, EveryTriggerRolls) {
    ASSERT_TRUE(waitForFace()) << "no first face";
    struct Case {
        const char* what;
        std::function<void()> input;
    };
    const Case cases[] = {
        {"a left click on the roll picture",
         [&] {
             clickAt(RollPicture);
         }},
        {"Enter",
         [&] {
             focusDie();
             desktop().key("Return");
         }},
        {"a right click on the skin",
         [&] {
             clickAt(Skin, 3);
         }},
        {"a double click on the skin",
         [&] {
             pointAt(Skin);
             desktop().click(1);
             desktop().click(1);
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(rolls(c.input)) << c.what;
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// Enter rolls through the character it types, 13.  With Ctrl it types 10,
// with Alt a system character (WM_SYSCHAR): neither rolls.
TEST_F(OnWindows, CtrlEnterAndAltEnterDoNotRoll) {
    ASSERT_TRUE(waitForFace()) << "no first face";
    focusDie();
    for (const char* modifier : {"Control_L", "Alt_L"}) {
        EXPECT_FALSE(rolls(
            [&] {
                desktop().keyDown(modifier);
                desktop().key("Return");
                desktop().keyUp(modifier);
            },
            1.5))
            << modifier;
        // The watch would have seen a roll.
        ASSERT_TRUE(rolls([&] { desktop().key("Return"); })) << "Enter after " << modifier;
    }
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// Wine hands the move to openbox; a quick click's release can beat openbox
// to it, so the button is held until the window has followed.
TEST_F(OnWindows, AHeldDragOnTheSkinMovesTheWindow) {
    ASSERT_TRUE(waitForFace());
    const auto start = desktop().position(window_);
    const auto at = screenAt(Skin);
    constexpr int Dx = 60, Dy = 40;
    desktop().movePointer(at[0], at[1]);
    desktop().press(1);
    // Step by step until the window follows.  Wine starts the move from
    // where the pointer is when it gets to the press, which on a loaded
    // machine may be some steps on: by the time the window follows, the
    // pointer may have gone `before` without it.
    int step = 0;
    EXPECT_TRUE(e2e::waitUntil([&] {
        step = std::min(step + 1, 20);
        desktop().movePointer(at[0] + Dx * step / 20, at[1] + Dy * step / 20);
        return desktop().position(window_) != start;
    })) << "the window did not follow the pointer";
    const std::array<int, 2> before{Dx * step / 20, Dy * step / 20};
    for (; step <= 20; ++step)
        desktop().movePointer(at[0] + Dx * step / 20, at[1] + Dy * step / 20);
    // It comes to rest by the drag's distance, less what went before.
    std::array<int, 2> moved{};
    EXPECT_TRUE(e2e::waitUntil([&] {
        const auto now = desktop().position(window_);
        moved = {now[0] - start[0], now[1] - start[1]};
        return moved[0] <= Dx && moved[0] >= Dx - before[0] && moved[1] <= Dy &&
               moved[1] >= Dy - before[1] && moved[0] * Dy == moved[1] * Dx;
    })) << "the window moved by "
        << moved[0] << "," << moved[1] << " for a drag of " << Dx << "," << Dy << " of which "
        << before[0] << "," << before[1] << " came before it followed";
    // Wine passes the release that ends the move on to the window, where it
    // reaches the skin like any release there: it rolls.
    EXPECT_TRUE(rolls([&] { desktop().release(1); }))
        << "the release that ended the move rolled nothing";
    // The window takes input at its new place, and stays there.
    const auto end = desktop().position(window_);
    EXPECT_TRUE(rolls([&] { clickAt(RollPicture); }));
    EXPECT_EQ(desktop().position(window_), end);
}

// A double click on the skin rolls, and its second press, held, moves the
// window: the move is a loop of the system's, run inside the press, and the
// reveal's tick still comes in it, before the button is up.
TEST_F(OnWindows, TheRevealComesWhileTheWindowIsBeingMoved) {
    ASSERT_TRUE(waitForFace());
    const auto start = desktop().position(window_);
    const auto at = screenAt(Skin);
    desktop().movePointer(at[0], at[1]);
    // The double click's new face comes while its second press is held.
    EXPECT_TRUE(rolls([&] {
        desktop().click(1);
        desktop().press(1);
    })) << "no new face while the button is held";
    int step = 0;
    EXPECT_TRUE(e2e::waitUntil([&] {
        step = std::min(step + 1, 20);
        desktop().movePointer(at[0] + 2 * step, at[1] + step);
        return desktop().position(window_) != start;
    })) << "the window did not follow the pointer";
    EXPECT_NE(desktop().position(window_), start);
    desktop().release(1);
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

TEST_F(OnWindows, TheMinimiseButtonMinimisesAndTheWindowComesBack) {
    ASSERT_TRUE(waitForFace());
    clickAt(MinimiseArea);
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 3; })) << "not iconic";
    desktop().activate(window_);
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop().wmState(window_) == 1 && desktop().viewable(window_);
    })) << "not restored";
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    ASSERT_TRUE(waitForFace());
    clickAt(MinimiseArea);
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 3; }))
        << "not iconic the second time";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

TEST_F(OnWindows, TheAboutDialogIsModalAndEnterClosesItWithoutRolling) {
    ASSERT_TRUE(waitForFace());
    const unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    EXPECT_EQ(desktop().textProperty(about, "_NET_WM_NAME"), "Tumbalo");
    // Designed 241 x 200 outside, frame included; Wine's frame is its own,
    // a few pixels off openbox's.
    const auto frame = desktop().frameExtents(about).value_or(std::array<long, 4>{});
    const auto inner = desktop().size(about);
    EXPECT_NEAR(inner[0] + frame[0] + frame[1], 241, 12);
    EXPECT_NEAR(inner[1] + frame[2] + frame[3], 200, 12);

    // The die window takes no click meanwhile.
    EXPECT_FALSE(rolls([&] { clickAt(RollPicture); }, 1.5)) << "a click on the disabled die";
    EXPECT_TRUE(desktop().viewable(about));
    // Enter goes to the dialog, whose OK button it clicks; the die stays.
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().focus() != window_; }));
    EXPECT_FALSE(rolls([&] { desktop().key("Return"); }, 1.5)) << "the Enter that closed it";
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }))
        << "Enter left the dialog open";
    // The die window has the activation back, as the window manager and X
    // show it, and then one Enter rolls; nothing here activates it.
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop().activeWindow() == window_ && desktop().focus() == window_;
    })) << "the activation stays off the die window "
        << window_ << ": the active window " << desktop().activeWindow() << ", the focus on "
        << desktop().focus();
    const auto enter = [&] {
        desktop().key("Return");
    };
    if (!rolls(enter)) {
        // What Wine made of it: how many Enters the die took to roll.
        int tries = 1;
        bool rolled = false;
        while (!rolled && tries < 10) {
            ++tries;
            rolled = rolls(enter, 3);
        }
        ADD_FAILURE() << "one Enter after the dialog did not roll; "
                      << (rolled ? "Enter number " + std::to_string(tries) + " did"
                                 : std::string("nor did nine more"));
    }
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// Without a window manager nobody but the program gives the die window the
// activation back when the About dialog goes: under openbox the window
// manager focuses the die window again, Wine activates it for that, and a
// program that activates nothing passes.  Here X's focus follows the
// pointer, and Wine hands each key to the window the program activated.
class OnWindowsWithoutWindowManager : public OnWindows {
protected:
    void SetUp() override { start(utc_, bare_, prefix_); }
    void TearDown() override {
        if (window_ != 0 && program_->waitForExit(0) == std::nullopt) {
            clickAt(CloseArea);
            EXPECT_EQ(program_->waitForExit(), 0);
        }
    }
    const std::time_t utc_ = newYearsDayAt(QuietHours, QuietMinutes);
    e2e::Desktop bare_{false};
    e2e::WinePrefix prefix_{bare_.display()};
};

TEST_F(OnWindowsWithoutWindowManager, TheDieWindowHasTheActivationBackAfterTheAboutDialog) {
    ASSERT_TRUE(waitForFace()) << "no first face";
    pointAt(Skin);
    EXPECT_TRUE(rolls([&] { bare_.key("Return"); })) << "Enter before the dialog";
    clickAt(InfoArea);
    unsigned long about = 0;
    ASSERT_TRUE(e2e::waitUntil([&] {
        about = aboutWindow();
        return about != 0 && bare_.viewable(about);
    })) << "no About dialog";
    // The dialog may stand over the die: Enter goes to it and rolls nothing,
    // so the die shows the same face once it is gone.
    bare_.key("Return");
    ASSERT_TRUE(e2e::waitUntil([&] { return !bare_.viewable(about); })) << "Enter in the dialog";
    EXPECT_TRUE(rolls([&] { bare_.key("Return"); })) << "one Enter after the dialog";
}

// The labels of fixed text size themselves to it with the system's fonts
// ("Arial" and "MS Sans Serif" as Wine has them): each one's ink stays
// within 2 pixels of the box its text takes on Linux, and reaches across
// it, as on Linux.
TEST_F(OnWindows, TheAboutDialogsLabelsKeepTheirDesignedSizes) {
    ASSERT_TRUE(waitForFace());
    const unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    // Each label's place, and its size as the Linux program measures its
    // text on this server.
    struct Label {
        const char* text;
        int left, top;
        platform::Font font;
        e2e::Box box{};
    };
    const platform::Font dialog{"MS Sans Serif", -11};
    Label labels[] = {
        {"Tumbalo", 48, 5, {"Arial", -19, true}},
        {"Verze", 48, 32, {"Arial", -13, true}},
        {"1.01", 110, 32, {"Arial", -13, true}},
        {"28. 12. 2002", 108, 48, dialog},
        {"Dokon\u010Deno", 48, 48, dialog},
        {"Made in Czech Republic", 48, 60, dialog},
        {"E-mail", 40, 80, dialog},
        {"www", 40, 96, dialog},
    };
    {
        setenv("DISPLAY", desktop().display().c_str(), 1);
        const std::unique_ptr<platform::Platform> onLinux = platform::x11::createPlatform();
        for (Label& label : labels) {
            const platform::Size size = onLinux->textExtent(label.text, label.font);
            label.box = {label.left, label.top, size.width, size.height};
        }
    }
    const auto origin = desktop().position(about);
    const auto size = desktop().size(about);
    ASSERT_GE(size[0], 233);
    ASSERT_GE(size[1], 173);
    std::vector<std::uint32_t> shot;
    ASSERT_TRUE(e2e::waitUntil([&] {
        shot = desktop().pixels({origin[0], origin[1], size[0], size[1]});
        if (shot.size() != std::size_t(size[0] * size[1]))
            return false;
        // Painted: the last label's ink is there.
        for (int y = 96; y < 109; ++y)
            for (int x = 40; x < 64; ++x)
                if (shot[std::size_t(y * size[0] + x)] != shot[std::size_t(2 * size[0] + 2)])
                    return true;
        return false;
    })) << "the dialog is not painted";
    const auto at = [&](int x, int y) {
        return shot[std::size_t(y * size[0] + x)];
    };
    const std::uint32_t face = at(2, 2);
    const auto inside = [](const e2e::Box& b, int x, int y) {
        return x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height;
    };
    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        const e2e::Box& b = label.box;
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        for (int y = std::max(b.y - 5, 0); y < b.y + b.height + 5; ++y)
            for (int x = std::max(b.x - 5, 0); x < b.x + b.width + 5; ++x) {
                bool other = y == 74 || y == 75 || y == 112 || y == 113 || // the bevels
                             (x < 40 && y < 40);                           // the icon
                for (const Label& o : labels)
                    other |= &o != &label && inside(o.box, x, y) && !inside(b, x, y);
                if (other || at(x, y) == face)
                    continue;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        ASSERT_LT(left, right) << "no ink";
        EXPECT_GE(left, b.x - 2);
        EXPECT_GE(top, b.y - 2);
        EXPECT_LE(right, b.x + b.width + 2);
        EXPECT_LE(bottom, b.y + b.height + 2);
        EXPECT_LE(left, b.x + 2);
        EXPECT_GE(right, b.x + b.width - 3 - 2)
            << "ink " << left << ".." << right << " of " << b.x << ".." << b.x + b.width;
    }
}

// The shell gets each link's exact target: "mailto:" and the bare address,
// the web address with its trailing blank.  The prefix's handler of both
// kinds of address records the target instead of starting a mail program
// or a browser, so no link is followed.
TEST_F(OnWindows, ALinkClickHandsItsExactTargetToTheShell) {
    const std::string record = e2e::winePrefix().folder() + "/drive_c/links.txt";
    for (const char* scheme : {"https", "mailto"})
        ASSERT_TRUE(e2e::winePrefix().setRegistryValue(
            std::string("HKCR\\") + scheme + "\\shell\\open\\command", "", "REG_SZ",
            "C:\\windows\\system32\\cmd.exe /c echo [%1]>>C:\\links.txt"))
            << scheme;
    ASSERT_TRUE(waitForFace());
    const unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    const auto origin = desktop().position(about);
    desktop().movePointer(origin[0] + 90, origin[1] + 85); // the e-mail link
    desktop().click(1);
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::readLines(record).size() == 1; }))
        << "the shell got no target";
    desktop().movePointer(origin[0] + 90, origin[1] + 101); // the web link
    desktop().click(1);
    // cmd ends its lines with CR LF, and may be caught writing one.
    const std::vector<std::string> targets{"[mailto:" TUMBALO_MAKER_EMAIL "]\r",
                                           "[" TUMBALO_MAKER_WEB " ]\r"};
    EXPECT_TRUE(e2e::waitUntil([&] { return e2e::readLines(record) == targets; }))
        << ::testing::PrintToString(e2e::readLines(record));
    EXPECT_TRUE(desktop().viewable(about)) << "the dialog closed";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

TEST_F(OnWindows, TheCloseButtonEndsTheProgramWithExitCodeZero) {
    ASSERT_TRUE(waitForFace());
    clickAt(CloseArea);
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
}

// Each window's class is named after its form's class, as scripts and
// automation tools that find a program's window by its class expect; the
// die window's keeps the system's double clicks.
TEST_F(OnWindows, EachWindowsClassIsItsFormsClass) {
    ASSERT_TRUE(waitForFace());
    // The client area's place and size, as the X server has the window.
    const auto clientOf = [&](unsigned long window) {
        const auto at = desktop().position(window);
        const auto size = desktop().size(window);
        return std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(size[0]) +
               " " + std::to_string(size[1]);
    };
    const e2e::ProbeAnswer die = e2e::probe("find", "TMainForm");
    EXPECT_EQ(die.code, 0);
    EXPECT_EQ(die.line, clientOf(window_) + " dblclks");
    const unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    const e2e::ProbeAnswer dialog = e2e::probe("find", "TAboutForm");
    EXPECT_EQ(dialog.code, 0);
    EXPECT_EQ(dialog.line.substr(0, clientOf(about).size()), clientOf(about)) << dialog.line;
}

// The taskbar's close of the die (WM_SYSCOMMAND SC_CLOSE, posted as Windows'
// taskbar posts it) comes through while the About dialog holds the die
// disabled, and ends the program as on Linux.  (Wine drops the window
// manager's close of a disabled window itself: see the README.)
TEST_F(OnWindows, TheTaskbarsCloseOfTheDieWithTheAboutDialogOpenEndsTheProgram) {
    ASSERT_TRUE(waitForFace());
    ASSERT_NE(openAboutBesideTheDie(), 0u);
    const e2e::ProbeAnswer closed = e2e::probe("close", "TMainForm");
    EXPECT_EQ(closed.code, 0) << closed.line;
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
}

// The About dialog is active as soon as it shows: the window manager's
// Alt+F4 closes it at once (with Cancel), not the die beneath it.
TEST_F(OnWindows, AltF4ClosesTheAboutDialogAsSoonAsItShows) {
    ASSERT_TRUE(waitForFace());
    clickAt(InfoArea);
    const unsigned long about = desktop().findOtherWindow(program_->pid(), window_);
    ASSERT_NE(about, 0u) << "no About dialog; stderr: " << program_->errors();
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about; }))
        << "the dialog never got the focus";
    desktop().keyDown("Alt_L");
    desktop().key("F4");
    desktop().keyUp("Alt_L");
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }))
        << "Alt+F4 left the dialog open";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt) << "Alt+F4 closed the program";
}

// Maximised, closed and opened again, the dialog comes back maximised;
// undone, it goes back to its place and size before, as on Linux.
TEST_F(OnWindows, TheAboutDialogOpenedAgainMaximisedRestoresToItsPlaceBefore) {
    ASSERT_TRUE(waitForFace());
    unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    const auto maximised = [&] {
        const auto state = desktop().netWmState(about);
        return std::count(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT") +
                   std::count(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") ==
               2;
    };
    const std::array<int, 2> place = desktop().position(about), normal = desktop().size(about);
    desktop().setMaximized(about, true);
    ASSERT_TRUE(e2e::waitUntil([&] { return maximised() && desktop().size(about) != normal; }));
    const std::array<int, 2> big = desktop().size(about);
    desktop().key("Return");
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == window_; }))
        << "the die never got the focus back";
    clickAt(InfoArea);
    about = desktop().findOtherWindow(program_->pid(), window_);
    ASSERT_NE(about, 0u);
    // Settled: maximised at the size it had.
    ASSERT_TRUE(e2e::waitUntil([&] { return maximised() && desktop().size(about) == big; }))
        << "opened again unmaximised";
    // Where the window manager puts it is read from what it tells the window
    // (its configure notices in root coordinates), not polled: Wine answers
    // each of the window manager's configures with its own state again, and
    // one still on its way from the maximising can maximise the window anew
    // a moment after it was restored.
    Display* watcher = XOpenDisplay(desktop().display().c_str());
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher, Window(about), StructureNotifyMask);
    XSync(watcher, False);
    desktop().setMaximized(about, false);
    std::array<int, 4> told{-1, -1, -1, -1}; // x, y, width, height
    const std::array<int, 4> before{place[0], place[1], normal[0], normal[1]};
    EXPECT_TRUE(e2e::waitUntil([&] {
        while (XPending(watcher) > 0) {
            XEvent e;
            XNextEvent(watcher, &e);
            if (e.type == ConfigureNotify && e.xconfigure.send_event && told != before)
                told = {e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height};
        }
        return told == before;
    })) << "restored to "
        << told[0] << "," << told[1] << " " << told[2] << "x" << told[3] << ", not " << place[0]
        << "," << place[1] << " " << normal[0] << "x" << normal[1];
    XCloseDisplay(watcher);
}

// The event-order contract (tests/platform/EventOrder.h) on the Windows
// backend: the suite built for Windows beside tumbalo.exe, run under Wine
// on this server, clicking through SendInput.
TEST(OnWindowsBackend, KeepsTheEventOrderContract) {
    e2e::runWindowsSuite("tumbalo_eventorder_win32.exe");
}

// Both windows told of a new density as Windows tells them, WM_DPICHANGED
// (tests/ui/DensityWin32_test.cpp): built beside tumbalo.exe, run under Wine
// on this server.  Wine 8 never sends the message itself: every monitor has
// the one density of LogPixels, read when a program starts.  So the suite
// sends it on the window's own thread, where the system would, and reads
// back the system's account of the windows.
TEST(OnWindowsBackend, FitsBothWindowsToTheDensityWindowsSends) {
    e2e::runWindowsSuite("tumbalo_density_win32.exe");
}

// The About dialog's links hand ShellExecuteW the dialog's own window
// (tests/ui/ShellWin32_test.cpp): built beside tumbalo.exe, run under Wine
// on this server.  Wine shows nothing for the owner to own, so the suite
// reads the call itself.
TEST(OnWindowsBackend, HandsTheShellTheDialogsWindowForALink) {
    e2e::runWindowsSuite("tumbalo_shell_win32.exe");
}

} // namespace
