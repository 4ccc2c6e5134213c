#include "die/Die.h"

#include <chrono>

namespace die {

TRandomSource RandomSource;

std::uint32_t millisecondsOfDay(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // The system clock counts UTC days of exactly 86,400 s, so what is left
    // after the whole days is the time of day.  Both are floored, so that a
    // time before 1970 counts from the midnight before it, as a later one
    // does.
    const auto sinceEpoch = floor<milliseconds>(time.time_since_epoch());
    return static_cast<std::uint32_t>((sinceEpoch - floor<days>(sinceEpoch)).count());
}

std::uint32_t utcMillisecondsOfDay() {
    return millisecondsOfDay(std::chrono::system_clock::now());
}

std::uint32_t TRandomSource::Draw(std::uint32_t n) {
    state_ = state_ * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t(state_) * n) >> 32);
}

void blank(DieView& view) {
    for (int slot = 1; slot <= Slots; ++slot)
        view.setPipVisible(slot, false);
    view.setTimerEnabled(true);
}

int reveal(DieView& view, TRandomSource& source) {
    view.setTimerEnabled(false);
    const int face = static_cast<int>(source.Draw(Faces)) + 1;
    for (int slot = 1; slot <= Slots; ++slot)
        view.setPipVisible(slot, FacePips[face - 1][slot - 1]);
    return face;
}

} // namespace die
