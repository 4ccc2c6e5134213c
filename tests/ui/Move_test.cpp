// Dragging the die window, whatever the window system's move does: return at
// once and move in the loop, or run its own loop until the release (as some
// systems' moves do, with the press handler still on the stack); keep the
// release or pass it on.  Each way the window follows the drag, a reveal due
// meanwhile still comes, a release passed on rolls once and a kept one not
// at all, and the window takes input as before once the move is over.
#include "tests/DieWindowPlaces.h"
#include "tests/ui/Program.h"

namespace {

using namespace uitest;
using diewindow::RollPicture;
using diewindow::Skin;
using platform::Button;
using platform::Point;

struct MoveCase {
    const char* name;
    bool nested;         // beginMove runs the loop until the release
    bool releaseReaches; // the release reaches the window afterwards
    int rollsOfTheRelease;
};

const MoveCase MoveCases[] = {
    {"the move goes on in the loop, its release kept", false, false, 0},
    {"the move goes on in the loop, its release passed on", false, true, 1},
    {"the move runs its own loop, its release kept", true, false, 0},
    {"the move runs its own loop, its release passed on", true, true, 1},
};

TEST(Move, TheDragMovesTheWindowAndRoutingStaysSoundHoweverTheMoveRuns) {
    for (const MoveCase& c : MoveCases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.showFirstFace();
        NullPlatform& system = program.system;
        system.setMoveLoop(c.nested);
        system.setMoveReleaseReachesWindow(c.releaseReaches);
        NullWindow& window = program.dieWindow();
        const Point start = window.position();
        die::TRandomSource expected = die::RandomSource;

        // A roll, then the drag; the release comes 150 ms later, after the
        // reveal has fallen due.
        program.pressEnter();
        system.runUntilIdle();
        ASSERT_TRUE(program.blank());
        bool faceBeforeTheRelease = false;
        system.press(window, Button::Left, Skin);
        system.moveMouse(window, {Skin.x + 30, Skin.y + 20});
        system.after(150, [&] {
            faceBeforeTheRelease = !program.blank();
            system.release(window, Button::Left, Skin);
        });
        system.advance(150);
        system.advance(100); // a roll of the release is revealed

        EXPECT_EQ(window.moveStarts(), 1);
        EXPECT_EQ(window.position(), (Point{start.x + 30, start.y + 20}));
        EXPECT_TRUE(faceBeforeTheRelease) << "the reveal waited for the move";
        EXPECT_FALSE(program.blank());
        expected.Draw(6);
        for (int r = 0; r < c.rollsOfTheRelease; ++r)
            expected.Draw(6);
        EXPECT_EQ(die::RandomSource.state(), expected.state())
            << "not one draw for the roll and one for each roll of the release";
        EXPECT_FALSE(window.holdsCapture());
        EXPECT_EQ(system.runningTimers(), 0u);

        // Afterwards: a click on the roll picture rolls once, and a move over
        // the ball starts nothing.
        system.click(window, RollPicture);
        system.moveMouse(window, {Skin.x + 5, Skin.y});
        system.runUntilIdle();
        EXPECT_TRUE(program.blank());
        system.advance(100);
        expected.Draw(6);
        EXPECT_EQ(die::RandomSource.state(), expected.state());
        EXPECT_EQ(window.position(), (Point{start.x + 30, start.y + 20}));
        EXPECT_EQ(window.moveStarts(), 1);
    }
}

} // namespace
