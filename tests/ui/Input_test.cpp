// The die window's input on the headless backend: every way the user can
// touch it, and whether that rolls the die, runs one of the rim buttons'
// commands or does nothing.
//
// A roll shows as the die going blank (all seven pips hidden, the reveal
// timer running) and, at the reveal, as one draw of the random source; so a
// case's rolls are counted in draws.  Before each case the die is rolled
// until it shows a face that suits the case (a pip shown or hidden).
#include "tests/DieWindowPlaces.h"
#include "tests/ui/Program.h"

#include <functional>

namespace {

using namespace uitest;
using platform::Button;
using platform::Cursor;
using platform::Point;

// Places on the die window, in client pixels.
using namespace diewindow;
// Slot 2's pip lies over the skin and slot 1's over the roll picture, so a hidden pip hands a left
// click to different things: at slot 1 it rolls, at slot 2 it moves the window.
constexpr Point Slot2{132, 60};
constexpr Point OtherSkin{30, 110};
// InfoTop and InfoCorner share the row y = 1. The shape's edge passes between x = 121 and x = 136,
// so a click at the first falls through and one at the second opens the dialog.
constexpr Point InfoTop{136, 1};            // inside the shape
constexpr Point InfoCorner{121, 1};         // the hot area's corner, outside the shape
constexpr Point RollPictureCorner{5, 5};    // the roll picture's yellow, outside the shape
constexpr Point OutsideTheWindow{-20, 100}; // beside it on the screen
constexpr Point RightSkin{170, 120};        // the skin by the ball's right edge
constexpr Point LowerRightCorner{195, 195}; // in the window, outside the ball
constexpr Point ByTheLeftEdge{2, 150};      // the same

// A face the case needs before its input: slot 0 is any face.
struct Need {
    // Slots count from 1, so slot n is entry n - 1 of the pips. With slot 0 the value of `shown`
    // is not looked at.
    int slot = 0;
    bool shown = true;
};
constexpr Need AnyFace{};
constexpr Need Shown(int slot) {
    return {slot, true};
}
constexpr Need Hidden(int slot) {
    return {slot, false};
}

// The command an input is expected to run. A roll is none of these; it is counted apart, in
// InputCase::rolls.
enum class Command { None, Close, Minimise, About };

// The random source's state after `draws` draws from `state`.
std::uint32_t afterDraws(std::uint32_t state, int draws) {
    // The function takes the clock's place: SeedFromClock reads `state` from it, so the draws
    // below go on from exactly that point. With 0 draws the result is `state` itself, which is
    // what the cases without a roll compare with.
    die::TRandomSource source([state] { return state; });
    source.SeedFromClock();
    for (int i = 0; i < draws; ++i)
        source.Draw(6);
    return source.state();
}

// Rolls with Enter until the face suits `need`; false if none comes.
bool showFaceFor(Program& program, Need need) {
    // A face must be on the die at the call. On a blank die all pips are hidden, so a Hidden need
    // would be met at once without a suitable face. The bound keeps a face that never comes from
    // hanging the test.
    for (int roll = 0; roll < 200; ++roll) {
        // Slot 0 has to be tested first: slot - 1 would turn into a huge unsigned index.
        if (need.slot == 0 || program.pips()[std::size_t(need.slot - 1)] == need.shown)
            return true;
        // The 100 ms carry the roll through to its reveal, so the next look meets a face and not
        // the blank. Each roll made here costs a draw, so callers read the random source's state
        // after this function, not before.
        program.pressEnter();
        program.system.advance(100);
    }
    return false;
}

// The program with its die window shown, a face on it.
class Input : public ::testing::Test {
protected:
    // The window is fetched once the first face is up, so each test of this fixture starts with a
    // face showing, no reveal due and window_ set.
    void SetUp() override {
        program_.showFirstFace();
        window_ = &program_.dieWindow();
    }

    NullPlatform& system() { return program_.system; }

    // The test framework builds a new fixture for each test, so no test inherits another's die.
    // window_ only points at a window of this program and does not own it.
    Program program_;
    NullWindow* window_ = nullptr;
};

using Steps = std::function<void(NullPlatform&, NullWindow&)>;

// Lets the reveal due happen, between two steps of an input.
void revealBetween(NullPlatform& system) {
    // Without this wait a second roll would fall into the first one's blank and add no draw, so a
    // case of two rolls would count one.
    system.advance(100);
}

// One row of the input table. `rolls` and `endsBlank` are independent: the left double-click on
// the roll picture has 1 and false, because its reveal comes before the second press, while the
// held Enter has 3 and true, because its last reveal is still due when the input ends.
struct InputCase {
    const char* name;
    Need need;
    Steps input;
    int rolls;      // draws once every reveal has happened
    bool endsBlank; // the input's last step rolled: blank, timer running
    Command command = Command::None;
    // Counted per press on the skin: a double-click there starts 2.
    int moves = 0;       // interactive moves started
    // Counted per event, not per click: a whole click outside the shape gives 2, its press and its
    // release, while a press on the skin released off the ball gives 1.
    int fellThrough = 0; // events that reached no window of the program
};

// These two halves of a click let a row press in one place and release in another.
void press(NullPlatform& s, NullWindow& w, Point p, Button b = Button::Left) {
    s.press(w, b, p);
}
void release(NullPlatform& s, NullWindow& w, Point p, Button b = Button::Left) {
    s.release(w, b, p);
}

// The last three fields may be left out and then mean no command, no move and nothing fallen
// through; a row ending in Command::None, 0, 1 expects one event that reached no window. Two tests
// read this table: the second takes just the rows with one roll that end blank, so a new row of
// that kind must also hold when played into a blank die.
const InputCase InputCases[] = {
    // The left button.
    {"left click on the roll picture rolls", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, RollPicture); }, 1, true},
    {"left click on a visible slot-1 pip does nothing", Shown(1),
     [](NullPlatform& s, NullWindow& w) { s.click(w, Slot1); }, 0, false},
    {"left click where slot 1 is hidden reaches the roll picture and rolls", Hidden(1),
     [](NullPlatform& s, NullWindow& w) { s.click(w, Slot1); }, 1, true},
    {"left click on a visible pip over the skin does nothing, not even a move", Shown(2),
     [](NullPlatform& s, NullWindow& w) { s.click(w, Slot2); }, 0, false},
    {"left press where a pip is hidden is the skin's: the window moves", Hidden(2),
     [](NullPlatform& s, NullWindow& w) { s.click(w, Slot2); }, 0, false, Command::None, 1},
    {"left press on the skin moves the window; the move takes the release", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, Skin); }, 0, false, Command::None, 1},
    {"left press on the roll picture, release on the skin: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // No move is expected either: a move starts with a left press on the skin, and here the
         // skin gets the release alone.
         press(s, w, RollPicture);
         release(s, w, Skin);
     },
     0, false},
    {"left press on the roll picture, out and back in, release on it: rolls", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // Leaving the roll picture with the button down does not cancel the click; what counts is
         // that the release is on it again. {30, 30} is another spot of the roll picture, so the
         // release need not be where the press was.
         press(s, w, RollPicture);
         s.moveMouse(w, Skin);
         s.moveMouse(w, {30, 30});
         release(s, w, {30, 30});
     },
     1, true},
    {"left press on the close area, release on the minimise area: no command", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // Both places have a command of their own, so acting on the press alone or on the release
         // alone would show, as a close or as a minimise.
         press(s, w, CloseArea);
         release(s, w, MinimiseArea);
     },
     0, false},
    {"left press on the minimise area, release on the information area: no command", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, MinimiseArea);
         release(s, w, InfoArea);
     },
     0, false},
    {"left double-click on the roll picture rolls once", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // The two clicks are sent step by step so that the reveal can fall between them. The
         // second press is marked as a double-click and must not roll: if it did, the die would
         // end blank and there would be 2 draws.
         s.click(w, RollPicture);
         revealBetween(s);
         s.press(w, Button::Left, RollPicture, 0, true);
         release(s, w, RollPicture);
     },
     1, false},
    {"left double-click on the skin rolls through OnDblClick, then moves", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.doubleClick(w, Skin); }, 1, true, Command::None, 2},

    // The right and the middle button: the release counts where it is.
    {"right click on the skin rolls", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, Skin, Button::Right); }, 1, true},
    {"right press on the roll picture, release on the skin rolls", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, RollPicture, Button::Right);
         release(s, w, Skin, Button::Right);
     },
     1, true},
    {"right press on a visible pip, release on the skin rolls", Shown(2),
     [](NullPlatform& s, NullWindow& w) {
         // The pip has to be shown: with it hidden the press would land on the skin, and the row
         // would be a plain right click there.
         press(s, w, Slot2, Button::Right);
         release(s, w, Skin, Button::Right);
     },
     1, true},
    {"right press on the close area, release on the skin rolls and closes nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, CloseArea, Button::Right);
         release(s, w, Skin, Button::Right);
     },
     1, true},
    {"right press on the skin, release on a visible pip: nothing", Shown(2),
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, Skin, Button::Right);
         release(s, w, Slot2, Button::Right);
     },
     0, false},
    {"right press on the skin, release on the roll picture: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // The press is on the skin, where a right click rolls, so the release's place alone is
         // the reason that nothing happens.
         press(s, w, Skin, Button::Right);
         release(s, w, RollPicture, Button::Right);
     },
     0, false},
    {"right press on the skin, release outside the window: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // The one event that falls through is the release: a right press does not keep the mouse
         // for the die window once the pointer has left it.
         press(s, w, Skin, Button::Right);
         release(s, w, OutsideTheWindow, Button::Right);
     },
     0, false, Command::None, 0, 1},
    {"right press on the skin, release in the window's corner off the ball: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // The release is inside the window's rectangle of 199 by 200 but off its shape, and it
         // falls through just as one beside the window does. The shape decides, not the rectangle.
         press(s, w, RightSkin, Button::Right);
         release(s, w, LowerRightCorner, Button::Right);
     },
     0, false, Command::None, 0, 1},
    {"right press on the skin, release by the left edge off the ball: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, RightSkin, Button::Right);
         release(s, w, ByTheLeftEdge, Button::Right);
     },
     0, false, Command::None, 0, 1},
    {"middle press on the skin, release in the window's corner off the ball: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, RightSkin, Button::Middle);
         release(s, w, LowerRightCorner, Button::Middle);
     },
     0, false, Command::None, 0, 1},
    {"right click where a pip over the skin is hidden rolls", Hidden(2),
     [](NullPlatform& s, NullWindow& w) { s.click(w, Slot2, Button::Right); }, 1, true},
    {"right click on slot 1's place does nothing even when it is hidden", Hidden(1),
     [](NullPlatform& s, NullWindow& w) { s.click(w, Slot1, Button::Right); }, 0, false},
    {"right click on the close area: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, CloseArea, Button::Right); }, 0, false},
    {"right double-click on the skin rolls twice, once per release", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         // The first release rolls, the reveal draws, and the second release rolls again; its draw
         // comes at the reveal after the input, which makes 2.
         s.click(w, Skin, Button::Right);
         revealBetween(s);
         s.press(w, Button::Right, Skin, 0, true);
         release(s, w, Skin, Button::Right);
     },
     2, true},
    {"middle click on the skin rolls", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, OtherSkin, Button::Middle); }, 1, true},
    {"middle press on the roll picture, release on the skin rolls", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         press(s, w, RollPicture, Button::Middle);
         release(s, w, Skin, Button::Middle);
     },
     1, true},
    {"middle click on the roll picture: nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, RollPicture, Button::Middle); }, 0, false},

    // Keys: only the character 13.
    {"Enter rolls", AnyFace, [](NullPlatform& s, NullWindow&) { s.type(Key::Enter, 13); }, 1, true},
    {"Shift+Enter types 13 and rolls", AnyFace,
     [](NullPlatform& s, NullWindow&) { s.type(Key::Enter, 13, platform::Shift); }, 1, true},
    {"Ctrl+Enter types 10: nothing", AnyFace,
     [](NullPlatform& s, NullWindow&) { s.type(Key::Enter, 10, platform::Control); }, 0, false},
    {"Alt+Enter types a system character 13, not the program's: nothing", AnyFace,
     [](NullPlatform& s, NullWindow&) { s.type(Key::Enter, 13, platform::Alt); }, 0, false},
    {"Ctrl+M types 13 and rolls", AnyFace,
     [](NullPlatform& s, NullWindow&) { s.type(Key::Other, 13, platform::Control); }, 1, true},
    {"a held Enter rolls again with every repeat", AnyFace,
     [](NullPlatform& s, NullWindow&) {
         // Repeats are further key presses with no release between them. Two reveals happen here
         // and the third after the input, so the count is 3 and the die ends blank.
         s.pressKey(Key::Enter, 13);
         revealBetween(s);
         s.pressKey(Key::Enter, 13);
         revealBetween(s);
         s.pressKey(Key::Enter, 13);
         s.releaseKey(Key::Enter);
     },
     3, true},
    {"keys typing other characters do nothing", AnyFace,
     [](NullPlatform& s, NullWindow&) {
         // No reveal is let through between these keys, so a roll by one of them would still show
         // as a blank die at the end. The last key types 10, which unlike 13 does not roll.
         s.type(Key::Other, U'a');
         s.type(Key::Space, 32);
         s.type(Key::Escape, 27);
         s.type(Key::Tab, 9);
         s.type(Key::Other, 8);
         s.type(Key::Other, 10);
     },
     0, false},
    {"keys typing nothing do nothing", AnyFace,
     [](NullPlatform& s, NullWindow&) {
         // A character of 0 stands for a key that types nothing.
         s.type(Key::Left, 0);
         s.type(Key::Down, 0);
         s.type(Key::Other, 0);
         s.type(Key::Other, 0, platform::Shift);
     },
     0, false},

    // Wheel and pointer.
    {"the wheel does nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         s.wheel(w, 1, Skin);
         s.wheel(w, -1, RollPicture);
     },
     0, false},
    {"pointer movement does nothing", AnyFace,
     [](NullPlatform& s, NullWindow& w) {
         for (Point p : {RollPicture, Slot1, Slot2, Skin, CloseArea, MinimiseArea, InfoArea})
             s.moveMouse(w, p);
     },
     0, false},

    // The window's shape.
    {"a click in the roll picture's yellow corner falls through", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, RollPictureCorner); }, 0, false, Command::None,
     0, 2},
    {"a right click there falls through too", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, RollPictureCorner, Button::Right); }, 0, false,
     Command::None, 0, 2},
    {"a click on the information area's corner outside the shape falls through", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, InfoCorner); }, 0, false, Command::None, 0, 2},
    {"a click on the information area's top row inside the shape opens the dialog", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, InfoTop); }, 0, false, Command::About},

    // The rim buttons and the window manager's close.
    {"left click on the close area closes", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, CloseArea); }, 0, false, Command::Close},
    {"left click on the minimise area minimises", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, MinimiseArea); }, 0, false, Command::Minimise},
    {"left click on the information area opens the dialog", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.click(w, InfoArea); }, 0, false, Command::About},
    {"the window manager's close request closes", AnyFace,
     [](NullPlatform& s, NullWindow& w) { s.requestClose(w); }, 0, false, Command::Close},
};

TEST(InputTable, EachInputRollsRunsItsCommandOrDoesNothing) {
    for (const InputCase& c : InputCases) {
        SCOPED_TRACE(c.name);
        // Each row gets a program of its own, since a row may close or minimise the window or
        // leave the die blank.
        Program program;
        program.showFirstFace();
        NullPlatform& system = program.system;
        NullWindow& window = program.dieWindow();
        ASSERT_TRUE(showFaceFor(program, c.need)) << "no suitable face";
        // The starting values are taken after showFaceFor, whose rolls draw and change the face.
        // The move and fall-through counts are running totals, so the checks below compare
        // differences.
        const std::array<bool, 7> before = program.pips();
        const std::uint32_t drawn = die::RandomSource.state();
        const int moves = window.moveStarts();
        const int fellThrough = system.fellThrough();

        // The About dialog runs its own loop inside the click; look from there
        // and close it as its close box would.
        bool aboutOpen = false, dieDisabledMeanwhile = false;
        // This must be set before the input is delivered, because the dialog's loop does not end
        // until something closes it. In rows that open no dialog the callback finds AboutForm
        // hidden and leaves both flags false.
        system.after(1, [&] {
            if (!AboutForm->Visible)
                return;
            aboutOpen = true;
            dieDisabledMeanwhile = !window.enabled();
            system.requestClose(system.window(AboutForm->window()));
        });

        c.input(system, window);
        // The input's events may still be queued; this delivers them without reaching a reveal
        // that is 100 ms away, so a roll still shows as a blank die below.
        system.runUntilIdle();

        // The command is read from what it left behind. No event loop of the application runs
        // here, so a close stays visible as a pending quit.
        Command command = Command::None;
        if (system.quitPending())
            command = Command::Close;
        else if (MainForm->WindowState == forms::wsMinimized)
            command = Command::Minimise;
        else if (aboutOpen)
            command = Command::About;
        EXPECT_EQ(command, c.command);
        if (command == Command::About) {
            EXPECT_TRUE(dieDisabledMeanwhile);
            EXPECT_TRUE(window.enabled());
        }
        if (command == Command::Minimise) {
            EXPECT_EQ(window.state(), platform::WindowState::Minimized);
        }

        // The blank is checked in three places that must agree: the pips, the form's timer and the
        // timers the platform is running.
        EXPECT_EQ(program.blank(), c.endsBlank);
        EXPECT_EQ(MainForm->timer->Enabled, c.endsBlank);
        EXPECT_EQ(system.runningTimers(), c.endsBlank ? 1u : 0u);
        // With a roll the pips are not compared, since the die may be blank or have drawn the same
        // face again.
        if (c.rolls == 0) {
            EXPECT_EQ(program.pips(), before) << "the face changed";
        }
        EXPECT_EQ(window.moveStarts() - moves, c.moves);
        EXPECT_EQ(system.fellThrough() - fellThrough, c.fellThrough);

        if (command != Command::Close) {
            // A reveal still due happens now, so the draws are complete. In rows without a roll
            // nothing is due, and the unchanged state shows that the input drew nothing.
            system.advance(100);
            EXPECT_FALSE(program.blank()) << "no face after the reveal";
            EXPECT_EQ(die::RandomSource.state(), afterDraws(drawn, c.rolls))
                << "not " << c.rolls << " draws";
        }
    }
}

// A roll while the die is blank neither draws nor postpones the reveal,
// whichever trigger it comes from.
TEST(InputTable, RollsDuringTheBlankLeaveTheRevealWhereItWas) {
    for (const InputCase& c : InputCases) {
        // Rows that wait for a reveal within their input are left out: their 100 ms would run past
        // the 50 ms that remain of this blank.
        if (c.rolls != 1 || !c.endsBlank)
            continue;
        SCOPED_TRACE(c.name);
        Program program;
        program.showFirstFace();
        NullPlatform& system = program.system;
        // Both are read before the roll, because the reveal at its end must use this very state of
        // the random source.
        const std::uint32_t drawn = die::RandomSource.state();
        const int face = nextFace();
        program.pressEnter();
        system.advance(50);
        ASSERT_TRUE(program.blank());

        // The row's need is not set up, as the die is blank. That suits the Hidden rows, and the
        // one Shown row among those taken rolls by its release on the skin, whatever its press
        // meets.
        c.input(system, program.dieWindow());
        // 50 + 49 = 99 ms after the first roll the die must still be blank, and the next
        // millisecond must bring the face. A second roll that restarted the timer would put the
        // reveal at 150 ms.
        system.advance(49);
        EXPECT_TRUE(program.blank()) << "revealed early";
        EXPECT_EQ(die::RandomSource.state(), drawn) << "drew during the blank";
        system.advance(1);
        EXPECT_EQ(program.pips(), faceRow(face)) << "the reveal moved";
        EXPECT_EQ(die::RandomSource.state(), afterDraws(drawn, 1));
    }
}

TEST_F(Input, ThePointerIsTheHandOverTheRollPictureAndTheRimButtonsTheArrowElsewhere) {
    struct Case {
        const char* name;
        Need need;
        Point at;
        Cursor cursor;
    };
    // Slot 1 is here both shown and hidden because a visible pip covers the roll picture and takes
    // its hand away. At slot 2 the pip and the skin beneath it both have the arrow.
    const Case cases[] = {
        {"roll picture", AnyFace, RollPicture, Cursor::Hand},
        {"visible slot-1 pip over the roll picture", Shown(1), Slot1, Cursor::Arrow},
        {"hidden slot-1 pip: the roll picture", Hidden(1), Slot1, Cursor::Hand},
        {"visible pip over the skin", Shown(2), Slot2, Cursor::Arrow},
        {"hidden pip over the skin", Hidden(2), Slot2, Cursor::Arrow},
        {"skin", AnyFace, Skin, Cursor::Arrow},
        {"close area", AnyFace, CloseArea, Cursor::Hand},
        {"minimise area", AnyFace, MinimiseArea, Cursor::Hand},
        {"information area", AnyFace, InfoArea, Cursor::Hand},
        {"information area's top row", AnyFace, InfoTop, Cursor::Hand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(showFaceFor(program_, c.need));
        // Come from a place with the other pointer, so the move must change it.
        const Point from = c.cursor == Cursor::Hand ? Skin : RollPicture;
        // For the close area, which expects the hand, the pointer starts on the skin with the
        // arrow. The check after this move makes sure that a pointer left over from the row before
        // cannot pass for the right one.
        system().moveMouse(*window_, from);
        system().runUntilIdle();
        ASSERT_NE(window_->cursor(), c.cursor);
        system().moveMouse(*window_, c.at);
        system().runUntilIdle();
        EXPECT_EQ(window_->cursor(), c.cursor);
    }
}

TEST_F(Input, MinimiseWorksAgainAfterARestore) {
    system().click(*window_, MinimiseArea);
    system().runUntilIdle();
    // The form and the platform each keep a window state, and both are checked after every step so
    // that they cannot drift apart.
    EXPECT_EQ(MainForm->WindowState, forms::wsMinimized);
    EXPECT_EQ(window_->state(), platform::WindowState::Minimized);
    // Minimised, it takes no keys.
    const std::array<bool, 7> face = program_.pips();
    // Had this Enter rolled, the die would be blank at once and differ from `face`; no time needs
    // to pass to see it.
    program_.pressEnter();
    system().runUntilIdle();
    EXPECT_EQ(program_.pips(), face);

    // The restore comes from the window's side and not from the form, so WindowState going back to
    // wsNormal shows that the form follows it.
    system().restore(*window_);
    system().runUntilIdle();
    EXPECT_EQ(MainForm->WindowState, forms::wsNormal);
    EXPECT_EQ(window_->state(), platform::WindowState::Normal);

    system().click(*window_, MinimiseArea);
    system().runUntilIdle();
    EXPECT_EQ(MainForm->WindowState, forms::wsMinimized);
    EXPECT_EQ(window_->state(), platform::WindowState::Minimized);
}

TEST_F(Input, WhileTheAboutDialogIsOpenTheDieTakesNoInputButItsRevealStillComes) {
    const int face = nextFace();
    NullWindow* about = nullptr;
    bool blankWhenOpened = false;
    std::array<bool, 7> shownMeanwhile{};
    // Roll, and open the dialog at once: the reveal is due 100 ms later.
    program_.pressEnter();
    // The click is only queued here. The dialog opens inside runUntilIdle below, which is why the
    // callbacks can still be set after it; their times count from now, with the reveal due at 100.
    system().click(*window_, InfoArea);
    system().after(10, [&] {
        about = &system().window(AboutForm->window());
        blankWhenOpened = program_.blank();
        EXPECT_TRUE(about->visible());
        EXPECT_TRUE(about->modal());
        EXPECT_EQ(about->owner(), MainForm->window());
        EXPECT_FALSE(window_->enabled());
        EXPECT_TRUE(about->active());
    });
    // 50 ms after the reveal was due. The pips are read before the Enter, so they show the reveal
    // alone.
    system().after(150, [&] {
        shownMeanwhile = program_.pips();
        // The window manager puts the focus on the die window: Enter goes
        // nowhere.
        window_->activate();
        program_.pressEnter();
    });
    // A roll by the Enter at 150 would keep the die blank until 250, so a face at 160 shows that
    // the key went nowhere.
    system().after(160, [&] {
        EXPECT_EQ(program_.pips(), faceRow(face));
        // Clicks and right releases on the die window bring the dialog forward
        // and do nothing to the die.
        system().click(*window_, RollPicture);
        system().click(*window_, Skin, Button::Right);
        system().click(*window_, CloseArea);
    });
    // The same holds for the clicks made at 160: a roll would have left the timer running and the
    // die blank now, and the close area would have left a quit pending.
    system().after(170, [&] {
        EXPECT_TRUE(about->active()) << "the press on the die window left the dialog behind";
        EXPECT_EQ(program_.pips(), faceRow(face));
        EXPECT_FALSE(MainForm->timer->Enabled);
        EXPECT_FALSE(system().quitPending());
        system().requestClose(*about);
    });
    // The dialog's loop runs in here and ends with the close request at 170, so all four callbacks
    // have run when this returns.
    system().runUntilIdle();
    ASSERT_NE(about, nullptr) << "the dialog did not open";
    EXPECT_TRUE(blankWhenOpened);
    EXPECT_EQ(shownMeanwhile, faceRow(face)) << "the reveal waited for the dialog";
    // Closing hides the dialog and keeps its window, so `about` can still be read. The die window
    // must get back what the dialog took from it: input, activation and its place as the active
    // form.
    EXPECT_FALSE(about->visible());
    EXPECT_FALSE(about->modal());
    EXPECT_TRUE(window_->enabled());
    EXPECT_TRUE(window_->active());
    EXPECT_EQ(forms::Application->activeForm(), MainForm);

    // And the die window answers again.
    program_.pressEnter();
    system().runUntilIdle();
    EXPECT_TRUE(program_.blank());
}

TEST_F(Input, TheCloseAreaEndsTheEventLoop) {
    // The click has to be scheduled beforehand, since Run does not return until the close has
    // ended the loop.
    system().after(50, [&] { system().click(*window_, CloseArea); });
    forms::Application->Run(); // returns once the close has ended the loop
    EXPECT_TRUE(forms::Application->terminated());
    // Closing ends the loop without hiding the die window first.
    EXPECT_TRUE(window_->visible()) << "the die window was hidden before the loop ended";
}

} // namespace
