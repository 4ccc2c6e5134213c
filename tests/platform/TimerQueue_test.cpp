// The timer queue every backend shares: when ticks fall due, which of
// several ticks first, the catch-up rule and the refusal when full.
#include "platform/TimerQueue.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::TimerQueue;
using std::chrono::milliseconds;

TimerQueue::Time at(long long ms) {
    return TimerQueue::Time{} + milliseconds(ms);
}

// Records each tick as "name@time"; may run an action inside its tick.
struct Recorder final : platform::TimerClient {
    Recorder(std::string name, std::vector<std::string>& log, const long long& now)
        : name_(std::move(name)), log_(log), now_(now) {}
    void tick() override {
        log_.push_back(name_ + "@" + std::to_string(now_));
        if (onTick)
            onTick();
    }
    std::function<void()> onTick;

private:
    std::string name_;
    std::vector<std::string>& log_;
    const long long& now_;
};

// A loop on a virtual clock: at each millisecond up to `until`, unless it is
// busy then, it ticks everything due, one tick per round as a backend does.
class Loop {
public:
    Recorder& timer(const std::string& name) {
        recorders_.push_back(std::make_unique<Recorder>(name, log, now));
        return *recorders_.back();
    }
    platform::TimerId start(Recorder& recorder, int period) {
        return queue.start(milliseconds(period), recorder, at(now));
    }
    void run(long long until, std::vector<std::pair<long long, long long>> busy = {}) {
        for (; now <= until; ++now) {
            bool idle = true;
            for (const auto& [from, to] : busy)
                idle = idle && !(now >= from && now < to);
            if (!idle)
                continue;
            while (platform::TimerClient* due = queue.takeDue(at(now)))
                due->tick();
        }
        now = until;
    }

    TimerQueue queue;
    std::vector<std::string> log;
    long long now = 0;

private:
    std::vector<std::unique_ptr<Recorder>> recorders_;
};

using Log = std::vector<std::string>;

TEST(TimerQueue, TicksEveryPeriodFromItsStart) {
    Loop loop;
    loop.now = 5;
    loop.start(loop.timer("a"), 100);
    loop.run(320);
    EXPECT_EQ(loop.log, (Log{"a@105", "a@205", "a@305"}));
}

TEST(TimerQueue, TicksThatFellBehindComeAsOneAndThePeriodRunsFromThere) {
    Loop loop;
    loop.start(loop.timer("a"), 100);
    // Busy from 50 to 370: the ticks due at 100, 200 and 300 are missed.
    loop.run(600, {{50, 370}});
    EXPECT_EQ(loop.log, (Log{"a@370", "a@470", "a@570"}));
}

TEST(TimerQueue, ALateTickThatStillCatchesItsNextKeepsTheBeat) {
    Loop loop;
    loop.start(loop.timer("a"), 100);
    loop.run(320, {{90, 130}});
    EXPECT_EQ(loop.log, (Log{"a@130", "a@200", "a@300"}));
}

TEST(TimerQueue, TheFirstDueTicksFirstAndTiesGoInStartOrder) {
    Loop loop;
    Recorder& late = loop.timer("late");
    Recorder& b = loop.timer("b");
    Recorder& a = loop.timer("a");
    loop.start(late, 60);
    loop.start(b, 50);
    loop.start(a, 50);
    loop.run(55);
    EXPECT_EQ(loop.log, (Log{"b@50", "a@50"}));
    // All three due together after a busy spell: the one due first, then
    // the other two in the order they were started.
    loop.log.clear();
    loop.run(130, {{56, 130}});
    EXPECT_EQ(loop.log, (Log{"late@130", "b@130", "a@130"}));
}

TEST(TimerQueue, ATickMayStopItselfOrAnotherOrStartOne) {
    Loop loop;
    Recorder& a = loop.timer("a");
    Recorder& b = loop.timer("b");
    Recorder& c = loop.timer("c");
    const platform::TimerId ida = loop.start(a, 10);
    const platform::TimerId idb = loop.start(b, 10);
    a.onTick = [&] {
        loop.queue.stop(ida);
        loop.queue.stop(idb);
        loop.start(c, 5);
    };
    loop.run(30);
    EXPECT_EQ(loop.log, (Log{"a@10", "c@15", "c@20", "c@25", "c@30"}));
}

TEST(TimerQueue, NextDueIsTheEarliestDeadlineAndNoneWhenNothingRuns) {
    TimerQueue queue;
    Loop loop;
    EXPECT_EQ(queue.nextDue(), std::nullopt);
    Recorder& r = loop.timer("r");
    const platform::TimerId slow = queue.start(milliseconds(300), r, at(0));
    const platform::TimerId fast = queue.start(milliseconds(100), r, at(20));
    EXPECT_EQ(queue.nextDue(), at(120));
    EXPECT_EQ(queue.takeDue(at(119)), nullptr) << "due early";
    EXPECT_EQ(queue.takeDue(at(120)), &r);
    EXPECT_EQ(queue.nextDue(), at(220));
    queue.stop(fast);
    EXPECT_EQ(queue.nextDue(), at(300));
    queue.stop(slow);
    queue.stop(slow); // stopping twice, or 0, is harmless
    queue.stop(0);
    EXPECT_EQ(queue.nextDue(), std::nullopt);
    EXPECT_TRUE(queue.empty());
}

TEST(TimerQueue, APeriodUnderAMillisecondCountsAsOne) {
    Loop loop;
    loop.start(loop.timer("zero"), 0);
    loop.start(loop.timer("negative"), -5);
    loop.run(2);
    EXPECT_EQ(loop.log, (Log{"zero@1", "negative@1", "zero@2", "negative@2"}));
}

TEST(TimerQueue, AFullQueueRefusesWithZeroUntilATimerStops) {
    Loop loop;
    Recorder& r = loop.timer("r");
    std::vector<platform::TimerId> ids;
    for (std::size_t i = 0; i < TimerQueue::MaxTimers; ++i) {
        ids.push_back(loop.start(r, 10));
        ASSERT_NE(ids.back(), 0u) << "refused timer " << i;
    }
    EXPECT_EQ(loop.start(r, 10), 0u);
    EXPECT_EQ(loop.queue.size(), TimerQueue::MaxTimers) << "a refused start left a timer";
    loop.queue.stop(ids[7]);
    const platform::TimerId again = loop.start(r, 10);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), again), again == ids[7] ? 1 : 0)
        << "an id still in use was given out again";
}

} // namespace
