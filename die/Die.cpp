#include "die/Die.h"

#include <chrono>

namespace die {

TRandomSource RandomSource;

std::uint32_t utcMillisecondsOfDay() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    // The system clock counts UTC days of exactly 86,400 s, so the remainder
    // is the time of day.
    return static_cast<std::uint32_t>(sinceEpoch.count() % 86'400'000);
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
