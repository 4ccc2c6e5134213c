/*
 * Tells a die's face from its blank by comparing seven screen pixels with the pictures the program
 * draws from. read() sorts the pixels into slots, and face() and blank() each judge one such read.
 * The waiting methods repeat those reads, and rolls() chains them around an input. Nothing is kept
 * between reads.
 */
#include "tests/e2e/DieFace.h"

#include "die/Die.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace e2e {

namespace {

using diewindow::PipMiddles;

// The smallest box that holds the seven middles, in client pixels.
constexpr int BoxLeft = 68, BoxTop = 60, BoxWidth = 65, BoxHeight = 81;

} // namespace

// The top byte is masked off because screen pixels come as 0xRRGGBB.
DieFace::DieFace(Desktop& screen, std::function<std::array<int, 2>()> origin)
    : screen_(screen), origin_(std::move(origin)), skin_(asset("skin.png")),
      roll_(asset("roll.png")), pip_(asset("pip.png").at(12, 12) & 0xFFFFFF) {}

// The lambda asks for the position at each read, so a moved window is still found; `desktop` must
// outlive this object.
DieFace::DieFace(Desktop& desktop, unsigned long window)
    : DieFace(desktop, [&desktop, window] { return desktop.position(window); }) {}

std::array<DieFace::Slot, 7> DieFace::read() {
    const auto origin = origin_();
    const auto box = screen_.pixels({origin[0] + BoxLeft, origin[1] + BoxTop, BoxWidth, BoxHeight});
    std::array<Slot, 7> seen;
    seen.fill(Slot::Other);
    // Without a full capture every slot stays Other, which counts as neither face nor blank.
    if (box.size() != std::size_t(BoxWidth * BoxHeight))
        return seen;
    for (std::size_t s = 0; s < 7; ++s) {
        const int x = PipMiddles[s].x, y = PipMiddles[s].y;
        // Client coordinates become a row-by-row index: 132,140, the box's last pixel, gives 80 *
        // 65 + 64 = 5264.
        const std::uint32_t shown = box[std::size_t((y - BoxTop) * BoxWidth + x - BoxLeft)];
        // The roll picture covers the skin's upper-left corner.
        const forms::Picture& art = x < roll_.width && y < roll_.height ? roll_ : skin_;
        seen[s] = shown == pip_                         ? Slot::Pip
                  : shown == (art.at(x, y) & 0xFFFFFFu) ? Slot::Hidden
                                                        : Slot::Other;
    }
    return seen;
}

std::optional<DieFace::Pips> DieFace::face() {
    const auto seen = read();
    if (std::find(seen.begin(), seen.end(), Slot::Other) != seen.end())
        return std::nullopt;
    Pips pips;
    std::transform(seen.begin(), seen.end(), pips.begin(),
                   [](Slot slot) { return slot == Slot::Pip; });
    // A blank die passes the check above, all its slots being Hidden; this lookup turns it down,
    // like a half-drawn face.
    if (std::find(die::FacePips.begin(), die::FacePips.end(), pips) == die::FacePips.end())
        return std::nullopt;
    return pips;
}

bool DieFace::blank() {
    const auto seen = read();
    return std::all_of(seen.begin(), seen.end(), [](Slot slot) { return slot == Slot::Hidden; });
}

bool DieFace::waitForFace(double seconds) {
    return waitUntil([&] { return face().has_value(); }, seconds);
}

// With `seconds` at 0 or below it returns false without reading.
bool DieFace::sawBlank(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (blank())
            return true;
    }
    return false;
}

bool DieFace::rolls(const std::function<void()>& input, double watch) {
    // A blank left from an earlier roll must end first, or it would count as this one's.
    EXPECT_TRUE(waitForFace()) << "no face before the input";
    input();
    // The watch starts only once `input` returns, so an input that outlasts the blank makes it
    // missed.
    if (!sawBlank(watch))
        return false;
    EXPECT_TRUE(waitForFace()) << "blank for good";
    return true;
}

} // namespace e2e
