/*
 * Keeps periodic timers in a map by id and finds the first due by scanning them all. takeDue()
 * sets a timer's next due time before handing back its client, so nothing here touches the timer
 * once the client's tick runs.
 */
#include "platform/TimerQueue.h"

#include <algorithm>

namespace platform {

TimerId TimerQueue::start(std::chrono::milliseconds period, TimerClient& client, Time now) {
    if (timers_.size() >= MaxTimers)
        return 0;
    // Ids count up, skipping 0 and any still in use after a wrap.
    do
        ++lastId_;
    while (lastId_ == 0 || timers_.contains(lastId_));
    const auto interval = std::max(period, std::chrono::milliseconds(1));
    timers_.emplace(lastId_, Timer{interval, now + interval, &client, started_++});
    return lastId_;
}

void TimerQueue::stop(TimerId id) {
    timers_.erase(id);
}

// Gives end() for an empty map, so takeDue() rules that out before dereferencing.
std::map<TimerId, TimerQueue::Timer>::iterator TimerQueue::first() {
    auto found = timers_.begin();
    for (auto it = timers_.begin(); it != timers_.end(); ++it)
        if (it->second.due < found->second.due ||
            (it->second.due == found->second.due && it->second.order < found->second.order))
            found = it;
    return found;
}

std::optional<TimerQueue::Time> TimerQueue::nextDue() const {
    std::optional<Time> next;
    for (const auto& [id, timer] : timers_)
        next = next ? std::min(*next, timer.due) : timer.due;
    return next;
}

TimerClient* TimerQueue::takeDue(Time now) {
    if (timers_.empty())
        return nullptr;
    Timer& timer = first()->second;
    if (timer.due > now)
        return nullptr;
    // Due at 100 with a period of 10: taken at 105, the next is 110; taken at 137, 110 has passed,
    // so it is 147.
    timer.due += timer.period;
    if (timer.due <= now)
        timer.due = now + timer.period; // fell behind: one tick, not a burst
    return timer.client;
}

} // namespace platform
