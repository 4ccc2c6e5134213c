// The timers of one event loop, kept the same way by every backend.
//
// A backend keeps one TimerQueue, asks it when the next tick falls due
// (nextDue) so that it knows how long it may wait for input, and, once no
// input and no repaint are waiting, takes the one tick that is due
// (takeDue) and calls its client.  The queue owns the catch-up rule: a
// periodic timer whose ticks fell behind (the loop was busy, or a modal
// handler ran long) ticks once, and its next tick is a whole period after
// that, never a burst of the ticks that were missed.  Of several due timers
// the one due first ticks first; one due at the same moment as another ticks
// in the order the two were started.  Time is the backend's: the monotonic
// clock on a real window system, a clock the test moves on the headless one.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

namespace platform {

class TimerQueue {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    // More live timers than this is a leak in the caller: start() refuses.
    static constexpr std::size_t MaxTimers = 1024;

    // A periodic timer, its first tick one period after `now` (a period under
    // 1 ms counts as 1 ms).  Returns 0, starting nothing, when the queue is
    // full.
    TimerId start(std::chrono::milliseconds period, TimerClient& client, Time now);
    // Stopping a timer that is not running (0, stopped already) does nothing.
    void stop(TimerId id);

    std::size_t size() const { return timers_.size(); }
    bool empty() const { return timers_.empty(); }

    // When the first tick falls due; none while no timer runs.
    std::optional<Time> nextDue() const;
    // The client of the timer that is due at `now` (the first due, by the
    // rule above), its next tick already set, or null when none is due.  The
    // caller then calls tick(), which may start or stop timers, this one too.
    TimerClient* takeDue(Time now);

private:
    struct Timer {
        std::chrono::milliseconds period;
        Time due;
        TimerClient* client;
        std::uint64_t order; // when it was started, among the others
    };

    std::map<TimerId, Timer>::iterator first();

    std::map<TimerId, Timer> timers_;
    TimerId lastId_ = 0;
    std::uint64_t started_ = 0;
};

} // namespace platform
