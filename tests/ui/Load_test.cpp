// The die window under a long run of rolls on the headless backend: 100,000
// rolls by synthetic input, each followed by its reveal, in one process.
//
// Every roll must blank the die with one paint and reveal the face drawn with
// one paint more, and the heap must not grow once the first thousand rolls
// have warmed every cache up: a roll that left a byte behind would show as
// a hundred kilobytes after the run.
#include "tests/DieWindowPlaces.h"
#include "tests/ui/Program.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface, whose header GCC does not
// ship.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace uitest;
using platform::Button;
using platform::Point;

// Bytes held by live heap blocks: glibc's arena and the large blocks it maps
// on their own.  AddressSanitizer's allocator keeps its own account, which
// glibc's mallinfo2 does not see.  On Windows the C run time's heap is walked
// block by block.
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    _HEAPINFO block{};
    std::size_t used = 0;
    while (_heapwalk(&block) == _HEAPOK)
        if (block._useflag == _USEDENTRY)
            used += block._size;
    return used;
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

using diewindow::PipMiddles;
using diewindow::RollPicture;
using diewindow::Skin;

// The ways the user rolls, taken in turn.
enum class Trigger { Enter, ClickOnTheRollPicture, DoubleClickOnTheBall, RightClickOnTheBall };
constexpr int Triggers = 4;

// Every this many rolls the surface writes pixels and the screen is read.
constexpr int ScreenEvery = 100;

struct Tally {
    int rolls = 0;
    int blankPaints = 0;  // paints between the input and the reveal's tick
    int revealPaints = 0; // paints from the tick on
    int notBlank = 0;     // rolls after which a pip stayed
    int pipsOnBlank = 0;  // blank paints that drew a pip
    int wrongFace = 0;    // reveals whose pips' flags are not the draw's face
    int wrongPips = 0;    // reveal paints that did not draw each lit pip once
    int screens = 0;      // reveals read back from the screen
    int wrongScreen = 0;  // of those, the ones whose pixels are not the face
    int wrongDraws = 0;   // reveals after which the random source went wrong
};

class Load : public ::testing::Test {
protected:
    void SetUp() override {
        program_.showFirstFace();
        window_ = &program_.dieWindow();
        expected_ = die::RandomSource;
        const forms::TImage* slots[] = {MainForm->Image1, MainForm->Image2, MainForm->Image3,
                                        MainForm->Image4, MainForm->Image5, MainForm->Image6,
                                        MainForm->Image7};
        for (std::size_t s = 0; s < 7; ++s) {
            const forms::Picture& pip = *slots[s]->picture();
            pips_[s] = {&pip.image(program_.system, pip.keyColour()),
                        {slots[s]->Left, slots[s]->Top}};
            // The pip picture's colour at its middle, from a pip of the
            // first face (every face lights one).
            if (program_.pips()[s])
                pipColour_ = window_->pixel(PipMiddles[s].x, PipMiddles[s].y);
        }
    }

    void input(Trigger trigger) {
        NullPlatform& s = program_.system;
        switch (trigger) {
        case Trigger::Enter:
            program_.pressEnter();
            break;
        case Trigger::ClickOnTheRollPicture:
            s.click(*window_, RollPicture);
            break;
        case Trigger::DoubleClickOnTheBall:
            s.doubleClick(*window_, Skin);
            break;
        case Trigger::RightClickOnTheBall:
            s.click(*window_, Skin, Button::Right);
            break;
        }
    }

    // How often the last paint drew slot s's pip, for each slot.
    std::array<int, 7> pipsInLastPaint() const {
        std::array<int, 7> drawn{};
        for (const platform::null::DrawnImage& image : window_->lastPaintImages())
            for (std::size_t s = 0; s < 7; ++s)
                drawn[s] += image == pips_[s];
        return drawn;
    }

    // One roll and its reveal, counted into the tally.
    void rollOnce(Trigger trigger) {
        NullPlatform& s = program_.system;
        const bool screen = tally_.rolls % ScreenEvery == 0;
        s.setRasterizing(screen);
        if (screen) {
            // The pixels are stale from the rolls painted without them.
            window_->invalidate({0, 0, window_->clientSize().width, window_->clientSize().height});
            s.runUntilIdle();
        }
        const int face = int(expected_.Draw(6)) + 1;
        const std::array<bool, 7> row = faceRow(face);

        const int before = window_->paintCount();
        input(trigger);
        s.runUntilIdle();
        const int blank = window_->paintCount();
        tally_.notBlank += !program_.blank();
        tally_.pipsOnBlank += pipsInLastPaint() != std::array<int, 7>{};
        s.advance(100);
        tally_.blankPaints += blank - before;
        tally_.revealPaints += window_->paintCount() - blank;
        tally_.wrongFace += program_.pips() != row;
        tally_.wrongDraws += die::RandomSource.state() != expected_.state();
        const std::array<int, 7> drawn = pipsInLastPaint();
        tally_.wrongPips += !std::equal(drawn.begin(), drawn.end(), row.begin(),
                                        [](int times, bool lit) { return times == int(lit); });
        if (screen) {
            ++tally_.screens;
            for (std::size_t slot = 0; slot < 7; ++slot) {
                const Point p = PipMiddles[slot];
                if ((window_->pixel(p.x, p.y) == pipColour_) != row[slot]) {
                    ++tally_.wrongScreen;
                    break;
                }
            }
        }
        ++tally_.rolls;
    }

    void roll(int count) {
        for (int i = 0; i < count; ++i)
            rollOnce(Trigger(tally_.rolls % Triggers));
    }

    Program program_;
    NullWindow* window_ = nullptr;
    die::TRandomSource expected_; // the draws the die should make, made alongside
    std::array<platform::null::DrawnImage, 7> pips_{}; // each slot's pip as the surface gets it
    platform::Colour pipColour_ = 0;
    Tally tally_;
};

TEST_F(Load, AHundredThousandRollsEachRevealedWithOnePaintAndNoHeapGrowth) {
    ASSERT_NE(pipColour_, 0u) << "no pip colour on the first face";

    roll(1000);
    const std::size_t warm = heapInUse();
    roll(99000);
    const std::size_t after = heapInUse();

    EXPECT_EQ(tally_.rolls, 100000);
    EXPECT_EQ(tally_.blankPaints, tally_.rolls) << "not one paint per blank";
    EXPECT_EQ(tally_.revealPaints, tally_.rolls) << "not one paint per reveal";
    EXPECT_EQ(tally_.notBlank, 0);
    EXPECT_EQ(tally_.pipsOnBlank, 0);
    EXPECT_EQ(tally_.wrongFace, 0);
    EXPECT_EQ(tally_.wrongPips, 0);
    EXPECT_EQ(tally_.screens, 1000);
    EXPECT_EQ(tally_.wrongScreen, 0);
    EXPECT_EQ(tally_.wrongDraws, 0);
    EXPECT_EQ(program_.system.runningTimers(), 0u);
    // No slack: between the two samples the loop runs the same code on the
    // same steady queues, so a leak of even one byte per roll would show as
    // 99,000 bytes, and any small fixed difference would be a cache still
    // filling, which the first thousand rolls must have done.
    EXPECT_EQ(after, warm) << "the heap grew by " << std::ptrdiff_t(after - warm)
                           << " bytes over 99,000 rolls";
}

} // namespace
