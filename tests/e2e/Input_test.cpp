// The built program's input and window commands on a private X server with
// openbox, driven through XTest and read back from the server: rolls seen on
// the screen, the pointer's shape, WM_STATE, places, properties, the exit
// code.
//
// A roll shows as the die going blank for 100 ms and then showing a face.
// The blank is caught by reading the seven pips' middle pixels in one small
// XGetImage, again and again without pause; a test that expects no roll
// watches the same way for a while and also proves, with a roll of its own
// afterwards, that the watch would have seen one.
#include "forms/Picture.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieDriver.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using e2e::asset;

using namespace diewindow;

class Input : public e2e::DieDriver {
protected:
    void SetUp() override { startOn(e2e::desktop()); }

    void startOn(e2e::Desktop& desktop) {
        auto program = desktop.start(TUMBALO_PROGRAM);
        const unsigned long window = desktop.findWindow(program->pid());
        ASSERT_NE(window, 0u) << "no die window; stderr: " << program->errors();
        drive(desktop, std::move(program), window);
        ASSERT_TRUE(face_->waitForFace()) << "no first face";
    }

    // Rolls with Enter until slot 1 shows (faces 2, 4, 5 and 6).
    void showSlot1() {
        focusDie();
        for (int roll = 0; roll < 50; ++roll) {
            ASSERT_TRUE(face_->waitForFace());
            const auto shown = face_->face();
            if (shown && (*shown)[0])
                return;
            desktop().key("Return");
            face_->sawBlank(5);
        }
        FAIL() << "slot 1 never showed";
    }
};

TEST_F(Input, ALeftClickOnTheRollPictureAndARightClickOnTheSkinRoll) {
    EXPECT_TRUE(face_->rolls([&] { clickAt(RollPicture); })) << "left click on the roll picture";
    EXPECT_TRUE(face_->rolls([&] { clickAt(Skin, 3); })) << "right click on the skin";
    focusDie();
    EXPECT_TRUE(face_->rolls([&] { desktop().key("Return"); })) << "Enter";
    EXPECT_TRUE(face_->rolls([&] { desktop().key("KP_Enter"); })) << "the keypad's Enter";
}

// The die rolls on the character 13, which Ctrl+M types too; Ctrl+Enter types
// 10 and Alt+Enter a system character, so neither rolls.  Each watch for no
// roll is followed by a plain Enter that the same watch sees roll.
TEST_F(Input, KeysRollByTheCharacterTheyType) {
    struct Case {
        const char* modifier;
        const char* keysym;
        bool rolls;
    };
    const Case cases[] = {
        {"Control_L", "Return", false},
        {"Alt_L", "Return", false},
        {"Control_L", "m", true},
        {"Shift_L", "Return", true},
    };
    focusDie();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modifier) + "+" + c.keysym);
        const bool rolled = face_->rolls(
            [&] {
                desktop().keyDown(c.modifier);
                desktop().key(c.keysym);
                desktop().keyUp(c.modifier);
            },
            c.rolls ? 10 : 1.5);
        EXPECT_EQ(rolled, c.rolls);
        if (!c.rolls) {
            EXPECT_TRUE(face_->rolls([&] { desktop().key("Return"); })) << "the watch saw nothing";
        }
    }
}

TEST_F(Input, ClicksOnHotAreaCornersOutsideTheShapeDoNotReachTheWindow) {
    struct Case {
        Point at;
        int button;
        const char* what;
    };
    for (const Case& c : {Case{{5, 5}, 1, "the roll picture's yellow corner"},
                          Case{{121, 1}, 1, "the information area's corner"},
                          Case{{121, 1}, 3, "the same, right button"}}) {
        EXPECT_FALSE(face_->rolls([&] { clickAt(c.at, c.button); }, 1.5)) << c.what;
        EXPECT_EQ(program_->waitForExit(0), std::nullopt) << c.what;
        EXPECT_EQ(aboutWindow(), 0u) << c.what;
        // The watch would have seen a roll.
        ASSERT_TRUE(face_->rolls([&] { clickAt(RollPicture); })) << "after " << c.what;
    }
}

// The right and middle buttons' release counts where it is: on the ball it
// rolls, wherever the press was; outside the ball, in the window's corners
// or beside it, it is no release of the die window's, even though the
// press the server held the pointer for was on the ball.
TEST_F(Input, ARightOrMiddleReleaseRollsOnTheBallOnly) {
    struct Case {
        Point press, release;
        int button;
        bool rolls;
        const char* what;
    };
    constexpr Point RightSkin{170, 120};
    for (const Case& c : {
             Case{RightSkin, Skin, 3, true, "right press on the skin, release elsewhere on it"},
             Case{RollPicture, Skin, 2, true,
                  "middle press on the roll picture, release on the skin"},
             Case{RightSkin, {195, 195}, 3, false, "right release in the lower right corner"},
             Case{RightSkin, {2, 150}, 3, false, "right release by the left edge"},
             Case{RightSkin, {195, 195}, 2, false, "middle release in the lower right corner"},
             Case{Skin, {-20, 100}, 3, false, "right release beside the window"},
         }) {
        const bool rolled = face_->rolls(
            [&] {
                pointAt(c.press);
                desktop().press(c.button);
                pointAt(c.release);
                desktop().release(c.button);
            },
            c.rolls ? 10 : 1.5);
        EXPECT_EQ(rolled, c.rolls) << c.what;
        EXPECT_EQ(program_->waitForExit(0), std::nullopt) << c.what;
        // The watch would have seen a roll.
        if (!c.rolls) {
            ASSERT_TRUE(face_->rolls([&] { clickAt(RollPicture); })) << "after " << c.what;
        }
    }
}

TEST_F(Input, TheCloseButtonEndsTheProgramWithExitCodeZero) {
    clickAt(CloseArea);
    EXPECT_EQ(program_->waitForExit(), 0);
    EXPECT_EQ(program_->errors(), "");
}

TEST_F(Input, TheMinimiseButtonMinimisesAgainAfterARestore) {
    clickAt(MinimiseArea);
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 3; })) << "not iconic";
    desktop().activate(window_);
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop().wmState(window_) == 1 && desktop().viewable(window_);
    })) << "not restored";
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    // Once restored it shows a face again and takes the next click, which
    // is no double-click with the first: the window was away between them.
    ASSERT_TRUE(face_->waitForFace());
    clickAt(MinimiseArea);
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 3; }))
        << "not iconic the second time";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// Drags the skin by (dx, dy) in small steps; the window follows once the
// move has the pointer.
void drag(e2e::Desktop& desktop, unsigned long window, Point from, int dx, int dy,
          const std::function<std::array<int, 2>(Point)>& screenAt) {
    const auto start = desktop.position(window);
    const auto at = screenAt(from);
    desktop.movePointer(at[0], at[1]);
    desktop.press(1);
    // Step by step until the window follows: the window manager takes the
    // pointer only once it has read the request.
    int step = 0;
    const bool follows = e2e::waitUntil([&] {
        step = std::min(step + 1, 10);
        desktop.movePointer(at[0] + dx * step / 10, at[1] + dy * step / 10);
        return desktop.position(window) != start;
    });
    EXPECT_TRUE(follows) << "the window did not follow the pointer";
    for (; step <= 20; ++step)
        desktop.movePointer(at[0] + dx * step / 20, at[1] + dy * step / 20);
    desktop.movePointer(at[0] + dx, at[1] + dy);
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop.position(window) == std::array<int, 2>{start[0] + dx, start[1] + dy};
    })) << "the window stands at "
        << desktop.position(window)[0] << "," << desktop.position(window)[1];
    EXPECT_TRUE(desktop.endDrag(1)) << "the pointer was not let go after the drag";
}

TEST_F(Input, DraggingTheSkinMovesTheWindowByTheDragsDistance) {
    const auto start = desktop().position(window_);
    drag(desktop(), window_, Skin, 60, 40, [&](Point p) { return screenAt(p); });
    // The release that ends the move is the window manager's: it rolls
    // nothing.
    EXPECT_FALSE(face_->sawBlank(1.5)) << "the release that ended the move rolled";
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{start[0] + 60, start[1] + 40}));
    // The window takes input at its new place.
    EXPECT_TRUE(face_->rolls([&] { clickAt(RollPicture); }));
}

// A click on the skin asks the window manager for a move that the release
// may beat to it: whichever comes first, no move is left running once the
// button is up, so the window stays put and the next click reaches it.
TEST_F(Input, AQuickClickOnTheSkinLeavesNoMoveRunning) {
    // The watch below sees a move when there is one: a drag moves the window.
    drag(desktop(), window_, Skin, 60, 40, [&](Point p) { return screenAt(p); });
    const auto start = desktop().position(window_);
    for (int click = 0; click < 5; ++click) {
        clickAt(Skin);
        for (int step = 1; step <= 10; ++step) {
            const auto at = screenAt(Skin);
            desktop().movePointer(at[0] + 6 * step, at[1] - 4 * step);
        }
        EXPECT_FALSE(e2e::waitUntil([&] { return desktop().position(window_) != start; }, 0.5))
            << "the window followed the pointer after click " << click;
        pointAt(Skin);
    }
    clickAt(CloseArea);
    EXPECT_EQ(program_->waitForExit(), 0);
}

TEST(InputWithoutWindowManager, DraggingTheSkinMovesTheWindowByTheDragsDistance) {
    e2e::Desktop bare(false);
    auto program = bare.start(TUMBALO_PROGRAM);
    const unsigned long window = bare.findWindow(program->pid());
    ASSERT_NE(window, 0u) << program->errors();
    ASSERT_TRUE(e2e::waitUntil([&] { return bare.viewable(window); }));
    const auto start = bare.position(window);
    EXPECT_EQ(start, (std::array<int, 2>{WindowAt.x, WindowAt.y}));
    drag(bare, window, Skin, -50, 30, [&](Point p) {
        const auto origin = bare.position(window);
        return std::array<int, 2>{origin[0] + p.x, origin[1] + p.y};
    });
    EXPECT_EQ(bare.position(window), (std::array<int, 2>{start[0] - 50, start[1] + 30}));
    EXPECT_EQ(program->waitForExit(0), std::nullopt);
}

// Without a window manager nobody else gives the program's windows the
// keyboard focus: a window takes it when it is shown or clicked.  The keys
// go in with the pointer off the program's windows, where they would
// otherwise go nowhere.
class FocusWithoutWindowManager : public Input {
protected:
    void SetUp() override { startOn(bare_); }
    void TearDown() override {
        if (window_ != 0 && program_->waitForExit(0) == std::nullopt) {
            clickAt(CloseArea);
            EXPECT_EQ(program_->waitForExit(), 0);
        }
    }
    void pointOff() { bare_.movePointer(5, 5); }
    bool focused(unsigned long window) {
        return e2e::waitUntil([&] { return bare_.focus() == window; });
    }

    e2e::Desktop bare_{false};
};

TEST_F(FocusWithoutWindowManager, TheShownOrClickedWindowTakesItForItsKeys) {
    ASSERT_TRUE(focused(window_)) << "the shown die window has not the focus";
    pointOff();
    EXPECT_TRUE(face_->rolls([&] { bare_.key("Return"); })) << "Enter";

    // The About dialog, shown, takes it; its Enter closes it, and the die
    // has the focus back.
    clickAt(InfoArea);
    unsigned long about = 0;
    ASSERT_TRUE(e2e::waitUntil([&] {
        about = bare_.focus();
        const auto pid = about > 1 ? bare_.longProperty(about, "_NET_WM_PID") : std::nullopt;
        return about != window_ && pid && pid->size() == 1 && pid_t((*pid)[0]) == program_->pid() &&
               bare_.viewable(about);
    })) << "the About dialog has not the focus";
    pointOff();
    bare_.key("Return");
    EXPECT_TRUE(e2e::waitUntil([&] { return !bare_.viewable(about); })) << "Enter in the dialog";
    EXPECT_TRUE(focused(window_));

    // Clicked while another program has the focus.
    bare_.setFocus(0);
    EXPECT_TRUE(face_->rolls([&] { clickAt(Skin, 3); })) << "a right click on the skin";
    EXPECT_TRUE(focused(window_)) << "the clicked die window has not the focus";
    pointOff();
    EXPECT_TRUE(face_->rolls([&] { bare_.key("Return"); })) << "Enter after the click";
}

TEST_F(Input, ThePointerIsTheHandOverTheRollPictureAndTheArrowOverAPipAndTheSkin) {
    showSlot1();
    struct Case {
        Point at;
        const char* cursor;
        const char* what;
    };
    for (const Case& c : {Case{RollPicture, "hand2", "roll picture"},
                          Case{Slot1, "left_ptr", "visible slot-1 pip over the roll picture"},
                          Case{Skin, "left_ptr", "skin"}, Case{CloseArea, "hand2", "close button"},
                          Case{MinimiseArea, "hand2", "minimise button"},
                          Case{InfoArea, "hand2", "information button"}}) {
        pointAt(c.at);
        EXPECT_TRUE(e2e::waitUntil([&] { return desktop().cursorName() == c.cursor; }))
            << c.what << ": " << desktop().cursorName();
    }
}

// While the About dialog is open the die takes no input, and the pointer
// over it is the arrow wherever it rests, the information button's hand
// from the click that opened the dialog included; once the dialog has
// closed the hand comes back over the roll picture.
TEST_F(Input, ThePointerIsTheArrowOverTheDieWhileTheDialogIsOpen) {
    const unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    for (const Point at : {Skin, RollPicture, InfoArea}) {
        pointAt(at);
        EXPECT_TRUE(e2e::waitUntil([&] { return desktop().cursorName() == "left_ptr"; }))
            << "at " << at.x << "," << at.y << ": " << desktop().cursorName();
    }
    desktop().requestClose(about);
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));
    for (const Point at : {Skin, RollPicture}) {
        pointAt(at);
        EXPECT_TRUE(e2e::waitUntil([&] {
            return desktop().cursorName() == (at == RollPicture ? "hand2" : "left_ptr");
        })) << "at "
            << at.x << "," << at.y << " after the dialog: " << desktop().cursorName();
    }
}

// The die shows no text, and maps no font library; the pointer resting on
// the information button has them loaded (with fontconfig's configuration)
// before the click that opens the dialog.
TEST_F(Input, ThePointerOnTheInformationButtonLoadsTheFontLibrariesBeforeAnyClick) {
    const std::string maps = "/proc/" + std::to_string(program_->pid()) + "/maps";
    auto fontconfigMapped = [&] {
        std::ifstream in(maps);
        const std::string all{std::istreambuf_iterator<char>(in), {}};
        return all.find("libfontconfig") != std::string::npos;
    };
    for (const Point at : {Skin, RollPicture}) {
        pointAt(at);
        ASSERT_TRUE(e2e::waitUntil(
            [&] { return desktop().cursorName() == (at == RollPicture ? "hand2" : "left_ptr"); }));
    }
    EXPECT_FALSE(fontconfigMapped()) << "with no text shown";
    pointAt(InfoArea);
    EXPECT_TRUE(e2e::waitUntil(fontconfigMapped)) << "with the pointer on the button";
}

TEST_F(Input, TheDieWindowTellsTheWindowManagerItsNameClassIconAndFixedFramelessSize) {
    std::string type;
    EXPECT_EQ(desktop().textProperty(window_, "_NET_WM_NAME", &type), "Tumbalo");
    EXPECT_EQ(type, "UTF8_STRING");
    EXPECT_EQ(desktop().textProperty(window_, "WM_NAME", &type), "Tumbalo");
    EXPECT_EQ(type, "STRING");
    EXPECT_EQ(desktop().textProperty(window_, "WM_CLASS"), std::string("tumbalo\0Tumbalo\0", 16));

    const auto icon = desktop().longProperty(window_, "_NET_WM_ICON", &type);
    ASSERT_TRUE(icon);
    EXPECT_EQ(type, "CARDINAL");
    const forms::Picture die = asset("mainicon.png");
    ASSERT_EQ(die.width, 32);
    ASSERT_EQ(die.height, 32);
    ASSERT_EQ(icon->size(), 2u + 32u * 32u);
    EXPECT_EQ((*icon)[0], 32u);
    EXPECT_EQ((*icon)[1], 32u);
    int wrong = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t p = die.at(x, y);
            // Transparent stays transparent, the rest is opaque.
            const unsigned long expected = (p >> 24) == 0 ? 0 : (p | 0xFF000000u);
            const unsigned long seen = (*icon)[std::size_t(2 + y * 32 + x)];
            if (seen != expected && ++wrong <= 3)
                ADD_FAILURE() << "icon pixel " << x << "," << y << " is " << std::hex << seen
                              << ", not " << expected;
        }
    EXPECT_EQ(wrong, 0) << "icon pixels differ from the die icon";

    // Motif hints: flags say decorations are given, and there are none.
    const auto motif = desktop().longProperty(window_, "_MOTIF_WM_HINTS");
    ASSERT_TRUE(motif);
    ASSERT_GE(motif->size(), 3u);
    EXPECT_TRUE((*motif)[0] & 2);
    EXPECT_EQ((*motif)[2], 0u);

    // WM_NORMAL_HINTS: flags, x, y, width, height, min w/h, max w/h...
    const auto hints = desktop().longProperty(window_, "WM_NORMAL_HINTS", &type);
    ASSERT_TRUE(hints);
    EXPECT_EQ(type, "WM_SIZE_HINTS");
    ASSERT_GE(hints->size(), 9u);
    constexpr unsigned long PMinSize = 1 << 4, PMaxSize = 1 << 5;
    EXPECT_EQ((*hints)[0] & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(std::vector<unsigned long>(hints->begin() + 5, hints->begin() + 9),
              (std::vector<unsigned long>{199, 200, 199, 200}));
}

TEST_F(Input, TheAboutDialogIsAModalTransientOfTheDieWindowThatLocksTheDie) {
    const unsigned long about = openAboutBesideTheDie();
    ASSERT_NE(about, 0u);
    EXPECT_EQ(desktop().longProperty(about, "WM_TRANSIENT_FOR"),
              std::vector<unsigned long>{window_});
    EXPECT_EQ(desktop().textProperty(about, "_NET_WM_NAME"), "Tumbalo");
    const auto state = desktop().netWmState(about);
    for (const char* wanted : {"_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR"})
        EXPECT_NE(std::find(state.begin(), state.end(), wanted), state.end())
            << wanted << " missing from " << ::testing::PrintToString(state);

    // Clicks on the die window do nothing to the die, nor does Enter, which
    // goes to the dialog (its OK button) or, with the focus on the disabled
    // die window, nowhere.
    EXPECT_FALSE(face_->rolls([&] { clickAt(RollPicture); }, 1.5)) << "left click";
    EXPECT_FALSE(face_->rolls([&] { clickAt(Skin, 3); }, 1.5)) << "right click";
    EXPECT_TRUE(desktop().viewable(about));
    EXPECT_FALSE(face_->rolls([&] { desktop().key("Return"); }, 1.5)) << "Enter";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);

    // Once the dialog is gone the die window answers again.
    if (desktop().viewable(about))
        desktop().requestClose(about);
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));
    EXPECT_TRUE(face_->rolls([&] { clickAt(RollPicture); })) << "after the dialog";
    // Shown again, it is modal again.
    ASSERT_EQ(openAboutBesideTheDie(), about);
    EXPECT_TRUE(e2e::waitUntil([&] {
        const auto again = desktop().netWmState(about);
        return std::find(again.begin(), again.end(), "_NET_WM_STATE_MODAL") != again.end() &&
               std::find(again.begin(), again.end(), "_NET_WM_STATE_SKIP_TASKBAR") != again.end();
    })) << ::testing::PrintToString(desktop().netWmState(about));
    desktop().requestClose(about);
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));
}

// Enter, then at once the information button: the reveal that Enter made due
// comes while the dialog is open.  Whether the dialog was up before the
// reveal is read from the screen; a round where the reveal won is tried again.
TEST_F(Input, ARevealDueWhenTheAboutDialogOpensStillComesWhileItIsOpen) {
    // The dialog opens over the die; put it aside once, and it opens there
    // again.
    const unsigned long first = openAboutBesideTheDie();
    ASSERT_NE(first, 0u);
    desktop().requestClose(first);
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(first); }));
    focusDie();
    int exercised = 0;
    for (int round = 0; round < 5 && exercised == 0; ++round) {
        ASSERT_TRUE(face_->waitForFace());
        const auto info = screenAt(InfoArea);
        desktop().movePointer(info[0], info[1]);
        desktop().key("Return");
        desktop().click(1);
        unsigned long about = 0;
        bool blankWithDialogUp = false;
        ASSERT_TRUE(e2e::waitUntil(
            [&] {
                about = aboutWindow();
                if (about == 0 || !desktop().viewable(about))
                    return false;
                blankWithDialogUp = face_->blank();
                EXPECT_GE(desktop().position(about)[0], AsideX) << "reopened over the die";
                return true;
            },
            30))
            << "no About dialog";
        if (blankWithDialogUp) {
            ++exercised;
            EXPECT_TRUE(face_->waitForFace()) << "no reveal while the dialog is open";
            EXPECT_TRUE(desktop().viewable(about)) << "the dialog closed by itself";
        }
        desktop().requestClose(about);
        ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));
        focusDie();
    }
    EXPECT_GT(exercised, 0) << "the reveal always came before the dialog showed";
}

} // namespace
