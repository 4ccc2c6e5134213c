// The die window on the headless backend: the roll's states as the user
// meets them, from start-up to shutdown.
#include "tests/DieWindowPlaces.h"
#include "tests/ui/Program.h"

#include <functional>

namespace {

using namespace uitest;

TEST(DieWindow, StartsBlankAndShowsTheFirstDrawAtTheFirstTickAfterItsFirstPaint) {
    Program program;
    EXPECT_TRUE(program.blank()) << "the creation handler rolled";
    EXPECT_TRUE(MainForm->timer->Enabled);
    EXPECT_EQ(program.system.runningTimers(), 1u);
    EXPECT_FALSE(AboutForm->Visible);
    const int face = nextFace();

    MainForm->Show();
    program.system.runUntilIdle();
    NullWindow& window = program.dieWindow();
    EXPECT_TRUE(window.visible());
    EXPECT_GE(window.paintCount(), 1);
    program.system.advance(99);
    EXPECT_TRUE(program.blank()) << "revealed before 100 ms";

    program.system.advance(1);
    EXPECT_EQ(program.pips(), faceRow(face));
    EXPECT_FALSE(MainForm->timer->Enabled);
    EXPECT_EQ(program.system.runningTimers(), 0u);
    // The reveal is on the window too: the centre pip's middle shows the pip
    // picture's red exactly when face is odd.
    const bool centreShown = face % 2 == 1;
    const platform::Colour centre = window.pixel(100, 100);
    EXPECT_EQ((centre >> 16 & 0xFF) > 150 && (centre & 0xFF) < 100, centreShown)
        << std::hex << centre;
}

// The die window keeps its designed place 356,219 wherever it fits wholly
// on the screen's work area, and otherwise moves the least that brings it
// on; at a density whose factor would make it larger than the screen it
// takes the largest factor that fits.
TEST(DieWindow, IsWhollyOnTheScreenWhateverItsSizeAndDensity) {
    using platform::Rect;
    const struct {
        const char* name;
        int pixelsPerInch;
        Rect monitor;
        Rect workArea;
        platform::Point place;
        int factor;
    } cases[] = {
        {"an ordinary screen", 96, {0, 0, 1024, 768}, {0, 0, 1024, 768}, {356, 219}, 1},
        {"just big enough", 96, {0, 0, 555, 419}, {0, 0, 555, 419}, {356, 219}, 1},
        {"480 x 320", 96, {0, 0, 480, 320}, {0, 0, 480, 320}, {281, 120}, 1},
        {"320 x 240", 96, {0, 0, 320, 240}, {0, 0, 320, 240}, {121, 40}, 1},
        {"a panel along the bottom", 96, {0, 0, 640, 400}, {0, 0, 640, 370}, {356, 170}, 1},
        {"smaller than the window", 96, {0, 0, 160, 120}, {0, 0, 160, 120}, {0, 0}, 1},
        {"960 ppi on 1920 x 1080", 960, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {356, 80}, 5},
        {"960 ppi under a panel", 960, {0, 0, 1920, 1080}, {0, 0, 1920, 990}, {356, 190}, 4},
        {"192 ppi on 1920 x 1080", 192, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {356, 219}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(c.pixelsPerInch, {c.monitor}, {c.workArea});
        program.showFirstFace();
        const NullWindow& window = program.dieWindow();
        EXPECT_EQ(window.clientSize(), (platform::Size{199 * c.factor, 200 * c.factor}));
        EXPECT_EQ(window.position(), c.place);
        EXPECT_EQ(MainForm->Left, c.place.x);
        EXPECT_EQ(MainForm->Top, c.place.y);
    }
}

TEST(DieWindow, RollsDuringTheBlankNeitherPostponeTheRevealNorDraw) {
    Program program;
    program.showFirstFace();
    const std::uint32_t before = die::RandomSource.state();
    const int face = nextFace();

    program.pressEnter();
    program.system.runUntilIdle();
    EXPECT_TRUE(program.blank());
    program.system.advance(50);
    program.pressEnter(); // a second roll, 50 ms into the blank
    program.system.advance(49);
    EXPECT_TRUE(program.blank());
    EXPECT_EQ(die::RandomSource.state(), before);

    program.system.advance(1);
    EXPECT_EQ(program.pips(), faceRow(face)) << "one reveal, 100 ms after the first roll";
    die::TRandomSource oneDraw([before] { return before; });
    oneDraw.SeedFromClock();
    oneDraw.Draw(6);
    EXPECT_EQ(die::RandomSource.state(), oneDraw.state()) << "exactly one draw";
}

TEST(DieWindow, WithoutATimerTheRollShowsOneErrorBoxAndTheDieStaysBlank) {
    Program program;
    program.showFirstFace();
    const std::size_t windows = program.system.windows().size();
    program.system.refuseTimers(true);

    // The box runs its own loop inside the roll; look at it from there.
    std::vector<std::string> boxTexts;
    std::string boxTitle;
    int boxesSeen = 0;
    auto lookAndDismiss = [&] {
        if (program.system.windows().size() > windows) {
            ++boxesSeen;
            NullWindow* box = program.system.windows().back();
            boxTitle = box->title();
            for (const auto& text : box->texts())
                boxTexts.push_back(text.text);
            program.system.type(Key::Enter, 13);
        }
    };
    program.pressEnter();
    program.system.after(10, lookAndDismiss);
    program.system.advance(100);
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_EQ(boxTitle, "Tumbalo");
    EXPECT_NE(std::find(boxTexts.begin(), boxTexts.end(), "Not enough timers available."),
              boxTexts.end())
        << ::testing::PrintToString(boxTexts);
    EXPECT_EQ(program.system.windows().size(), windows) << "the box is gone after OK";
    EXPECT_TRUE(program.blank());
    EXPECT_TRUE(MainForm->timer->Enabled) << "Enabled stays True";

    // Stalled: further rolls raise nothing, and no face ever comes.
    program.pressEnter();
    program.system.after(10, lookAndDismiss);
    program.system.advance(1000);
    EXPECT_EQ(boxesSeen, 1);
    EXPECT_TRUE(program.blank());
}

// Once stalled, the die stays blank for the rest of the run whichever way
// the user rolls, also when timers could be had again; no second box comes;
// the window's other commands go on working.
TEST(DieWindow, StalledItStaysBlankThroughEveryTriggerAndTheOtherCommandsWork) {
    using platform::Button;
    using platform::Point;
    using namespace diewindow;
    Program program;
    program.showFirstFace();
    NullPlatform& system = program.system;
    NullWindow& window = program.dieWindow();
    // What the pip middles show with no pip, taken from a blank die.
    program.pressEnter();
    system.runUntilIdle();
    std::vector<platform::Colour> blankScreen;
    for (Point p : PipMiddles)
        blankScreen.push_back(window.pixel(p.x, p.y));
    system.advance(100);
    ASSERT_FALSE(program.blank());

    // Any window but the two forms is an error box: count it and press OK.
    int boxes = 0;
    std::function<void()> dismissBoxes = [&] {
        for (NullWindow* w : system.windows()) {
            if (w->visible() && w != &window && w->title() == "Tumbalo" &&
                (AboutForm->window() == nullptr || w != &system.window(AboutForm->window()))) {
                ++boxes;
                system.type(Key::Enter, 13);
                break;
            }
        }
        system.after(5, dismissBoxes);
    };
    system.after(5, dismissBoxes);

    system.refuseTimers(true);
    program.pressEnter();
    system.advance(100);
    ASSERT_EQ(boxes, 1) << "the failed start of the timer showed no box";
    ASSERT_TRUE(program.blank());

    const std::function<void()> triggers[] = {
        [&] { program.pressEnter(); },
        [&] { system.click(window, RollPicture); },
        [&] { system.doubleClick(window, Skin); },
        [&] { system.click(window, Skin, Button::Right); },
    };
    for (bool timersToHave : {false, true}) {
        system.refuseTimers(!timersToHave);
        for (const auto& roll : triggers) {
            roll();
            system.advance(500);
        }
    }
    EXPECT_EQ(boxes, 1) << "a further roll showed a further box";
    EXPECT_TRUE(program.blank());
    EXPECT_EQ(system.runningTimers(), 0u);
    std::vector<platform::Colour> screen;
    for (Point p : PipMiddles)
        screen.push_back(window.pixel(p.x, p.y));
    EXPECT_EQ(screen, blankScreen) << "a pip shows on the screen";

    // The information button still opens the About dialog, which closes.
    bool aboutOpened = false;
    system.after(10, [&] {
        aboutOpened = AboutForm->Visible;
        system.requestClose(system.window(AboutForm->window()));
    });
    system.click(window, InfoArea);
    system.advance(50);
    EXPECT_TRUE(aboutOpened);
    EXPECT_FALSE(AboutForm->Visible);
    // And the minimise button still minimises.
    system.click(window, MinimiseArea);
    system.runUntilIdle();
    EXPECT_EQ(window.state(), platform::WindowState::Minimized);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(program.blank());
}

TEST(DieWindow, ClosingDuringTheBlankEndsTheProgramWithNoFaceDrawn) {
    Program program;
    program.system.at(150, [&] { program.pressEnter(); });
    program.system.at(170, [&] { program.system.requestClose(program.dieWindow()); });
    std::uint32_t afterFirstReveal = 0;
    program.system.at(120, [&] { afterFirstReveal = die::RandomSource.state(); });
    forms::Application->Run(); // returns once the close has ended the loop

    EXPECT_TRUE(program.blank());
    EXPECT_EQ(die::RandomSource.state(), afterFirstReveal) << "a draw after the close";
    program.shutDown();
    EXPECT_EQ(program.system.runningTimers(), 0u) << "the timer outlived its window";
    program.system.advance(1000);
    EXPECT_EQ(die::RandomSource.state(), afterFirstReveal);
}

// The program-wide window references never outlive their windows: each is
// cleared when its window is destroyed, one by one or by the application
// once the loop has ended.
TEST(DieWindow, EachWindowReferenceIsClearedWhenItsWindowIsDestroyed) {
    Program program;
    TMainForm* const die = MainForm;
    ASSERT_NE(die, nullptr);
    ASSERT_NE(AboutForm, nullptr);
    delete AboutForm;
    EXPECT_EQ(AboutForm, nullptr);
    EXPECT_EQ(MainForm, die) << "the die window's reference went with the dialog";

    program.system.at(150, [&] { program.system.requestClose(program.dieWindow()); });
    forms::Application->Run();
    EXPECT_EQ(MainForm, die) << "cleared while the die window still exists";
    program.shutDown();
    EXPECT_EQ(MainForm, nullptr);
}

} // namespace
