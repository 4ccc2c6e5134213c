// The die: which pips make up each face, where the randomness comes from, and
// the two phases of a roll.
//
// A roll first blanks the die (all seven pips hidden) and enables the reveal
// timer; the timer's tick reveals: it disables the timer before anything
// else, draws one face and shows exactly that face's pips.  The die keeps no
// state of its own beyond the random source: whether a reveal is due is the
// timer's Enabled flag, what is shown is the pips' Visible flags, both held by
// whoever shows the die (the die window) behind the DieView interface.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>

namespace die {

constexpr int Faces = 6;
constexpr int Slots = 7;

// Row f - 1 is face f; entry s - 1 is pip slot s: 1 top left, 2 top right,
// 3 middle left, 4 centre, 5 middle right, 6 bottom left, 7 bottom right.
constexpr std::array<std::array<bool, Slots>, Faces> FacePips{{
    {0, 0, 0, 1, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 1, 0, 1, 0},
    {1, 1, 0, 0, 0, 1, 1},
    {1, 1, 0, 1, 0, 1, 1},
    {1, 1, 1, 0, 1, 1, 1},
}};

// Milliseconds since midnight UTC, 0 to 86,399,999.
using Clock = std::function<std::uint32_t()>;
std::uint32_t utcMillisecondsOfDay();
// The same of a given time, on any day before or after 1970.
std::uint32_t millisecondsOfDay(std::chrono::system_clock::time_point time);

// A linear congruential generator: state' = state * 134775813 + 1 (mod 2^32),
// a draw of n taking the upper 32 bits of state' * n.  Its state is 0 until
// seeded.
class TRandomSource {
public:
    explicit TRandomSource(Clock clock = utcMillisecondsOfDay) : clock_(std::move(clock)) {}

    // Seeds with the UTC time of day in milliseconds; the date and the time
    // zone play no part.
    void SeedFromClock() { state_ = clock_(); }
    // A number from 0 to n - 1.
    std::uint32_t Draw(std::uint32_t n);

    std::uint32_t state() const { return state_; }

private:
    Clock clock_;
    std::uint32_t state_ = 0;
};

// The program's one random source.
extern TRandomSource RandomSource;

// The pips and the reveal timer of whoever shows the die.
class DieView {
public:
    virtual ~DieView() = default;
    virtual void setPipVisible(int slot, bool visible) = 0; // slot 1 to 7
    virtual void setTimerEnabled(bool enabled) = 0;
};

// The roll's blank phase: hides the seven pips in slot order, then enables
// the timer (which does nothing when it already runs).  An error from the
// timer propagates, the pips already hidden.
void blank(DieView& view);

// The tick: disables the timer, draws one face and shows its pips in slot
// order.  Returns the face.
int reveal(DieView& view, TRandomSource& source);

} // namespace die
