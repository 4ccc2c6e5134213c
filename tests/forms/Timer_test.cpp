// The timer's rules: when it starts, restarts, stays put and stalls.

#include "FormsFixture.h"

namespace formstest {
namespace {

using Times = std::vector<std::int64_t>;

// Tick times are read from the simulated clock `null`, so they are absolute; a test that does not
// start at 0 has to subtract its own start.
class Timer : public FormsTest {
protected:
    void SetUp() override { app.CreateForm(form); }
    // A timer of 100 ms bound at 0, recording the times of its ticks.
    forms::TTimer& make() {
        // The timer is made on `form` and goes with it, so tests need not delete it unless they
        // want it gone sooner.
        auto* timer = new forms::TTimer(form);
        timer->Interval = 100;
        timer->OnTimer = [this](forms::TObject*) {
            ticks.push_back(null.now());
        };
        return *timer;
    }
    Times ticks;
};

// `at` counts from the start of the case, and `change` is a plain function pointer, so the lambdas
// in the table cannot capture anything.
struct Step {
    std::int64_t at;
    void (*change)(forms::TTimer&);
};

struct TimerCase {
    const char* name;
    std::vector<Step> steps;
    Times expected; // ticks up to 350 ms
};

const TimerCase TimerCases[] = {
    {"periodic from the binding", {}, {100, 200, 300}},
    {"Enabled set to True again does not restart",
     {{50,
       [](forms::TTimer& t) {
           t.Enabled = true;
       }}},
     {100, 200, 300}},
    {"disabled stops",
     {{50,
       [](forms::TTimer& t) {
           t.Enabled = false;
       }}},
     {}},
    {"disabled and enabled again restarts",
     {{50,
       [](forms::TTimer& t) {
           // Stopped at 50 and started at 80, the countdown begins afresh: 80 + 100 = 180, then
           // 280; the next, 380, is past the end.
           t.Enabled = false;
       }},
      {80,
       [](forms::TTimer& t) {
           t.Enabled = true;
       }}},
     {180, 280}},
    {"Enabled set to False twice stays stopped",
     {{50,
       [](forms::TTimer& t) {
           t.Enabled = false;
       }},
      {60,
       [](forms::TTimer& t) {
           t.Enabled = false;
       }}},
     {}},
    {"changing Interval restarts",
     {{50,
       [](forms::TTimer& t) {
           // The new period counts from the change: 50 + 60 = 110, and so on to 350, which still
           // counts because the end is inclusive.
           t.Interval = 60;
       }}},
     {110, 170, 230, 290, 350}},
    {"setting Interval to its value does not",
     {{50,
       [](forms::TTimer& t) {
           t.Interval = 100;
       }}},
     {100, 200, 300}},
    {"Interval 0 stops",
     {{50,
       [](forms::TTimer& t) {
           t.Interval = 0;
       }}},
     {}},
    {"binding OnTimer again restarts",
     {{50,
       [](forms::TTimer& t) {
           // Even a copy of the same handler counts as a new binding, so the first tick moves from
           // 100 to 50 + 100 = 150.
           t.OnTimer = forms::TNotifyEvent(t.OnTimer);
       }}},
     {150, 250, 350}},
};

TEST_F(Timer, EachChangeStartsStopsOrLeavesTheCountdownAsItsRuleSays) {
    for (const TimerCase& c : TimerCases) {
        SCOPED_TRACE(c.name);
        ticks.clear();
        // The clock runs on from case to case, 350 ms each, so steps and ticks are taken relative
        // to this.
        const std::int64_t start = null.now();
        forms::TTimer& timer = make();
        for (const Step& step : c.steps)
            null.at(start + step.at, [&timer, &step] { step.change(timer); });
        null.advance(350);
        Times relative;
        for (std::int64_t t : ticks)
            relative.push_back(t - start);
        EXPECT_EQ(relative, c.expected);
        // Left alive, this timer would go on ticking into `ticks` during the next case.
        delete &timer;
    }
}

TEST_F(Timer, WithoutATimerToHaveEnablingRaisesAndEnabledStaysTrue) {
    forms::TTimer& timer = make();
    timer.Enabled = false;
    // Refused only now, because make() needed a timer of its own.
    null.refuseTimers(true);
    try {
        timer.Enabled = true;
        ADD_FAILURE() << "no error";
    } catch (const forms::EOutOfResources& error) {
        EXPECT_STREQ(error.what(), "Not enough timers available");
    }
    EXPECT_TRUE(timer.Enabled);
    EXPECT_EQ(null.runningTimers(), 0u);
    // Stalled: enabling again is setting the same value, so nothing happens.
    EXPECT_NO_THROW(timer.Enabled = true);
    null.refuseTimers(false);
    // Timers can be had again, yet no tick comes: the stalled timer does not retry by itself.
    null.advance(500);
    EXPECT_EQ(ticks, Times{});
}

TEST_F(Timer, DestroyingTheFormStopsItsTimer) {
    make();
    null.advance(150);
    ASSERT_EQ(ticks, Times{100});
    delete form;
    form = nullptr;
    EXPECT_EQ(null.runningTimers(), 0u);
    null.advance(500);
    EXPECT_EQ(ticks, Times{100});
}

TEST_F(Timer, AnErrorInOnTimerGoesToTheErrorDisplayAndTheTimerGoesOn) {
    forms::TTimer& timer = make();
    timer.OnTimer = [this](forms::TObject*) {
        ticks.push_back(null.now());
        throw forms::Exception("tick failed");
    };
    std::vector<std::string> shown;
    // Each box is dismissed 10 ms after it appears.
    const auto dismissSoon = [&] {
        null.after(10, [&] {
            NullWindow* box = boxWindow();
            // A failure here leaves only this callback, not the test.
            ASSERT_NE(box, nullptr);
            shown.push_back(box->texts().empty() ? "" : box->texts().front().text);
            null.type(platform::Key::Enter, 13);
        });
    };
    null.at(100, dismissSoon);
    null.at(200, dismissSoon);
    // Ends after the second box is dismissed at 210 and before a tick at 300, whose box nothing
    // would dismiss.
    null.advance(250);
    EXPECT_EQ(ticks, (Times{100, 200}));
    // The display adds the full stop; the exception's text has none.
    EXPECT_EQ(shown, (std::vector<std::string>{"tick failed.", "tick failed."}));
}

} // namespace
} // namespace formstest
