// The cases of the event-order contract; see EventOrder.h.
#include "tests/platform/EventOrder.h"

#include "platform/TimerQueue.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace contract {

using namespace std::chrono_literals;
using platform::Point;

using Log = std::vector<std::string>;

// Generous: a loaded two-core machine, a real server.  On the headless
// backend this is virtual time.
constexpr auto Deadline = 30s;

constexpr Point Inside{40, 30};

namespace {

// What the window is told, as far as the contract orders it.  Once the
// window is gone (`gone`), every call is logged as one that should not have
// come.
class Recorder final : public platform::WindowClient {
public:
    explicit Recorder(Log& log) : log_(log) {}
    void paint(platform::Surface& surface, const platform::Rect& area) override {
        if (gone)
            return stray("paint");
        surface.fill(area, 0x336699);
        log_.push_back("paint");
        if (onPaint)
            onPaint();
    }
    void mouseDown(platform::Button, Point, platform::Modifiers, bool) override {
        if (gone)
            return stray("down");
        log_.push_back("down");
        if (onDown)
            onDown();
    }
    void mouseUp(platform::Button, Point, platform::Modifiers) override {
        if (gone)
            return stray("up");
        log_.push_back("up");
        if (onUp)
            onUp();
    }
    void mouseMove(Point, platform::Modifiers) override { strayIfGone("mouseMove"); }
    void wheel(int, Point, platform::Modifiers) override { strayIfGone("wheel"); }
    bool keyDown(platform::Key, platform::Modifiers) override {
        strayIfGone("keyDown");
        return false;
    }
    void typed(char32_t, bool) override { strayIfGone("typed"); }
    void keyUp(platform::Key, platform::Modifiers) override { strayIfGone("keyUp"); }
    void activated(bool) override { strayIfGone("activated"); }
    void closeRequested() override {
        if (gone)
            return stray("close");
        log_.push_back("close");
    }
    void stateChanged(platform::WindowState state) override {
        strayIfGone("stateChanged");
        told = state;
    }
    void moved(Point) override { strayIfGone("moved"); }
    void resized(platform::Size) override { strayIfGone("resized"); }
    void captureLost() override { strayIfGone("captureLost"); }
    void pressedWhileDisabled() override { strayIfGone("pressedWhileDisabled"); }
    void densityChanged(int) override { strayIfGone("densityChanged"); }

    std::function<void()> onPaint, onDown, onUp;
    // The state the window last told, if it told one.
    std::optional<platform::WindowState> told;
    // The window was destroyed: nothing may reach its client any more.
    bool gone = false;

private:
    void stray(const char* call) { log_.push_back(std::string(call) + " after the window went"); }
    void strayIfGone(const char* call) {
        if (gone)
            stray(call);
    }

    Log& log_;
};

// A timer's client that logs "tick <name>" and runs `then`, if any.
class Ticker final : public platform::TimerClient {
public:
    Ticker(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void tick() override {
        ++ticks;
        log_.push_back("tick " + name_);
        if (then)
            then();
    }
    int ticks = 0;
    std::function<void()> then;

private:
    Log& log_;
    std::string name_;
};

class Watchdog final : public platform::TimerClient {
public:
    void tick() override { fired = true; }
    bool fired = false;
};

} // namespace

// A backend with one frameless window on it and the loop run as the cases
// need it.  The watchdog ends any wait that the backend never satisfies.
class Rig {
public:
    explicit Rig(EventOrderBackend& backend)
        : backend_(backend), platform_(backend.platform()), recorder_(log) {
        watchdog_ = platform_.startTimer(int(std::chrono::milliseconds(Deadline).count()), dog_);
    }
    ~Rig() {
        window.reset();
        platform_.stopTimer(watchdog_);
    }

    static platform::WindowOptions options() {
        platform::WindowOptions options;
        options.title = "Event order";
        options.position = {200, 150};
        options.clientSize = {120, 100};
        options.decorated = false;
        options.resizable = false;
        return options;
    }
    void makeWindow() { window = platform_.createWindow(options(), recorder_); }
    // Made, shown and painted once; the log starts empty.
    void showPainted() {
        makeWindow();
        window->show();
        ASSERT_TRUE(until([&] { return seen("paint"); })) << "the window was never painted";
        log.clear();
    }

    // Runs the loop until `done` holds; false if the deadline came first.
    bool until(const std::function<bool()>& done) {
        while (!done()) {
            if (dog_.fired)
                return false;
            platform_.handleEvent();
        }
        return true;
    }
    bool expired() const { return dog_.fired; }
    bool seen(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::ptrdiff_t count(const std::string& line) const {
        return std::count(log.begin(), log.end(), line);
    }
    // The log without repeated paints, which a real window system may add
    // (an Expose after a focus change): only the first of a run counts.
    Log firsts() const {
        Log out;
        for (const std::string& line : log)
            if (std::find(out.begin(), out.end(), line) == out.end())
                out.push_back(line);
        return out;
    }

    // Runs the loop until an error escapes it, and gives its message; none
    // if the deadline came first.
    std::optional<std::string> untilError() {
        while (!dog_.fired) {
            try {
                platform_.handleEvent();
            } catch (const std::runtime_error& error) {
                return error.what();
            }
        }
        return std::nullopt;
    }
    Recorder& recorder() { return recorder_; }

    EventOrderBackend& backend_;
    platform::Platform& platform_;
    Log log;
    std::unique_ptr<platform::Window> window;

private:
    Recorder recorder_;
    Watchdog dog_;
    platform::TimerId watchdog_ = 0;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param.name;
}

void RealClockBackend::busy(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

std::chrono::milliseconds RealClockBackend::now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        platform::TimerQueue::Clock::now().time_since_epoch());
}

EventOrder::EventOrder() = default;
EventOrder::~EventOrder() = default;

void EventOrder::SetUp() {
    backend_ = GetParam().make();
    ASSERT_NE(backend_, nullptr);
    rig_ = std::make_unique<Rig>(*backend_);
}

void EventOrder::TearDown() {
    rig_.reset();
    backend_.reset();
}

namespace {

TEST_P(EventOrder, InputThatIsWaitingGoesBeforeAPendingRepaint) {
    rig().showPainted();
    rig().window->invalidate({0, 0, 120, 100});
    backend().click(*rig().window, Inside);
    ASSERT_TRUE(rig().until([&] { return rig().seen("up") && rig().seen("paint"); }));
    EXPECT_EQ(rig().firsts(), (Log{"down", "up", "paint"}));
}

TEST_P(EventOrder, APendingRepaintGoesBeforeADueTick) {
    rig().showPainted();
    Ticker ticker(rig().log, "a");
    const platform::TimerId id = platform().startTimer(1, ticker);
    ticker.then = [&] {
        platform().stopTimer(id);
    };
    rig().window->invalidate({0, 0, 120, 100});
    backend().busy(20ms); // the tick is due
    ASSERT_TRUE(rig().until([&] { return ticker.ticks > 0; }));
    EXPECT_EQ(rig().firsts(), (Log{"paint", "tick a"}));
}

TEST_P(EventOrder, InputThatIsWaitingGoesBeforeADueTick) {
    rig().showPainted();
    Ticker ticker(rig().log, "a");
    const platform::TimerId id = platform().startTimer(1, ticker);
    ticker.then = [&] {
        platform().stopTimer(id);
    };
    backend().click(*rig().window, Inside);
    backend().busy(20ms);
    ASSERT_TRUE(rig().until([&] { return ticker.ticks > 0 && rig().seen("up"); }));
    EXPECT_EQ(rig().firsts(), (Log{"down", "up", "tick a"}));
}

TEST_P(EventOrder, ATimerStartedBeforeAWindowIsFirstShownTicksOnlyAfterItsFirstPaint) {
    rig().makeWindow();
    Ticker ticker(rig().log, "a");
    const platform::TimerId id = platform().startTimer(1, ticker);
    ticker.then = [&] {
        platform().stopTimer(id);
    };
    backend().busy(20ms); // due before the window is even shown
    rig().window->show();
    ASSERT_TRUE(rig().until([&] { return ticker.ticks > 0; }));
    EXPECT_EQ(rig().firsts(), (Log{"paint", "tick a"}));
}

TEST_P(EventOrder, EachCallHandlesAtMostOneTickAndDueTicksGoInStartOrder) {
    rig().showPainted();
    Ticker a(rig().log, "a"), b(rig().log, "b");
    const platform::TimerId ida = platform().startTimer(1, a);
    const platform::TimerId idb = platform().startTimer(1, b);
    a.then = [&] {
        platform().stopTimer(ida);
    };
    b.then = [&] {
        platform().stopTimer(idb);
    };
    backend().busy(20ms); // both are due
    int mostInOneCall = 0;
    while ((a.ticks == 0 || b.ticks == 0) && !rig().expired()) {
        const int before = a.ticks + b.ticks;
        platform().handleEvent();
        mostInOneCall = std::max(mostInOneCall, a.ticks + b.ticks - before);
    }
    ASSERT_FALSE(rig().expired()) << "the ticks never came";
    EXPECT_EQ(mostInOneCall, 1);
    EXPECT_EQ(rig().firsts(), (Log{"tick a", "tick b"}));
}

TEST_P(EventOrder, ATimerThatFellBehindTicksOnceAndThenAWholePeriodLater) {
    rig().showPainted();
    Ticker ticker(rig().log, "a");
    const platform::TimerId id = platform().startTimer(50, ticker);
    backend().busy(320ms); // six periods missed
    std::chrono::milliseconds first{}, second{};
    ASSERT_TRUE(rig().until([&] { return ticker.ticks == 1; }));
    first = backend().now();
    ASSERT_TRUE(rig().until([&] { return ticker.ticks == 2; }));
    second = backend().now();
    platform().stopTimer(id);
    // A millisecond of slack: the clock is read a moment after the tick.
    EXPECT_GE((second - first).count(), 49) << "the missed ticks came as a burst";
}

TEST_P(EventOrder, APostedQuitIsTakenBeforeAnythingElse) {
    rig().showPainted();
    rig().window->invalidate({0, 0, 120, 100});
    backend().click(*rig().window, Inside);
    platform().postQuit();
    EXPECT_FALSE(platform().handleEvent());
    EXPECT_EQ(rig().log, Log{}) << "handled something with the quit";
    ASSERT_TRUE(rig().until([&] { return rig().seen("up") && rig().seen("paint"); }));
    EXPECT_EQ(rig().firsts(), (Log{"down", "up", "paint"}));
}

// A modal dialog runs the loop from inside a handler: input and ticks go on
// there, and the outer loop goes on afterwards.
TEST_P(EventOrder, AHandlerMayRunTheLoopAgain) {
    rig().showPainted();
    Ticker ticker(rig().log, "a");
    const platform::TimerId id = platform().startTimer(1, ticker);
    ticker.then = [&] {
        platform().stopTimer(id);
        backend().click(*rig().window, Inside);
        rig().until([&] { return rig().seen("up"); });
        rig().log.push_back("inner loop ends");
    };
    ASSERT_TRUE(rig().until([&] { return rig().seen("inner loop ends"); }));
    rig().window->invalidate({0, 0, 120, 100});
    ASSERT_TRUE(rig().until([&] { return rig().seen("paint"); }));
    EXPECT_EQ(rig().firsts(), (Log{"tick a", "down", "up", "inner loop ends", "paint"}));
}

// An error that a window's client or a timer's lets escape comes out of the
// handleEvent() that handed the event out, and the loop goes on afterwards:
// the form layer's error display, and the program's end, rely on it.
TEST_P(EventOrder, AnErrorAClientLetsEscapeComesOutOfHandleEventAndTheLoopGoesOn) {
    rig().showPainted();
    Ticker ticker(rig().log, "a");
    const platform::TimerId id = platform().startTimer(1, ticker);
    ticker.then = [&] {
        platform().stopTimer(id);
        throw std::runtime_error("from a tick");
    };
    EXPECT_EQ(rig().untilError(), "from a tick");

    rig().recorder().onDown = [] {
        throw std::runtime_error("from a press");
    };
    backend().click(*rig().window, Inside);
    EXPECT_EQ(rig().untilError(), "from a press");
    rig().recorder().onDown = nullptr;

    rig().log.clear();
    backend().click(*rig().window, Inside);
    rig().window->invalidate({0, 0, 120, 100});
    ASSERT_TRUE(rig().until([&] { return rig().seen("up") && rig().seen("paint"); }))
        << "the loop did not go on after the errors";
}

// A modal dialog disables the window beneath it; the window system's close
// of that window (its taskbar entry's, the window manager's) still reaches
// its client, which decides.
TEST_P(EventOrder, ACloseRequestReachesAWindowWhoseInputIsDisabled) {
    rig().showPainted();
    rig().window->setEnabled(false);
    backend().requestClose(*rig().window);
    ASSERT_TRUE(rig().until([&] { return rig().seen("close"); }))
        << "the close never reached the disabled window";
    EXPECT_EQ(rig().count("close"), 1);
}

// The client may destroy the window from inside a call the window makes
// (an input call, a paint), and a timer's client may destroy it: what still
// waited for the window reaches nobody, and the loop goes on with a window
// made afterwards.
TEST_P(EventOrder, AClientMayDestroyTheWindowItWasCalledFor) {
    for (const std::string from : {"down", "up", "paint", "tick"}) {
        SCOPED_TRACE("destroyed from " + from);
        rig().showPainted();
        Recorder& recorder = rig().recorder();
        const auto destroy = [&] {
            recorder.gone = true;
            rig().window.reset();
            rig().log.push_back("destroyed");
        };
        Ticker ticker(rig().log, "a");
        platform::TimerId id = 0;
        if (from == "tick") {
            id = platform().startTimer(1, ticker);
            ticker.then = [&] {
                platform().stopTimer(id);
                destroy();
            };
        } else {
            (from == "down" ? recorder.onDown
             : from == "up" ? recorder.onUp
                            : recorder.onPaint) = destroy;
            if (from != "paint")
                backend().click(*rig().window, Inside);
            rig().window->invalidate({0, 0, 120, 100});
        }
        ASSERT_TRUE(rig().until([&] { return rig().seen("destroyed"); })) << "no call came";

        // Whatever the system still held for the old window comes before
        // what it gets for this one.
        Log later;
        Recorder other(later);
        const std::unique_ptr<platform::Window> next =
            platform().createWindow(Rig::options(), other);
        next->show();
        ASSERT_TRUE(rig().until([&] {
            return std::find(later.begin(), later.end(), "paint") != later.end();
        })) << "a window made afterwards was never painted";
        backend().click(*next, Inside);
        ASSERT_TRUE(rig().until([&] {
            return std::find(later.begin(), later.end(), "up") != later.end();
        })) << "a window made afterwards took no click";
        const Log tail(std::find(rig().log.begin(), rig().log.end(), "destroyed"), rig().log.end());
        EXPECT_EQ(tail, Log{"destroyed"}) << "calls came for the window that was gone";

        recorder.gone = false;
        recorder.onDown = recorder.onUp = recorder.onPaint = nullptr;
        recorder.told.reset();
        rig().log.clear();
    }
}

// A minimise asked for right after the window system restored the window,
// before its report has reached the client (which was last told that the
// window is minimised), minimises it again.
TEST_P(EventOrder, AMinimiseAskedForAgainWhileTheClientCountsTheWindowMinimisedIsCarriedOut) {
    rig().showPainted();
    platform::Window& window = *rig().window;
    const Recorder& recorder = rig().recorder();
    window.minimize();
    ASSERT_TRUE(rig().until([&] {
        return backend().minimised(window) && recorder.told == platform::WindowState::Minimized;
    })) << "the first minimise was not carried out";
    backend().restore(window);
    ASSERT_FALSE(backend().minimised(window)) << "the window system did not restore the window";
    window.minimize();
    EXPECT_TRUE(rig().until([&] {
        return backend().minimised(window) && recorder.told == platform::WindowState::Minimized;
    })) << "the second minimise was not carried out";
}

// The supply of timers ends somewhere, and startTimer says so with 0 (the
// form layer's "Not enough timers available"); a stopped timer gives one back.
TEST_P(EventOrder, WhenNoTimerCanBeHadStartTimerGivesZero) {
    Ticker ticker(rig().log, "never");
    std::vector<platform::TimerId> ids;
    constexpr std::size_t Bound = 100'000;
    for (std::size_t i = 0; i < Bound; ++i) {
        const platform::TimerId id = platform().startTimer(3'600'000, ticker);
        if (id == 0)
            break;
        ids.push_back(id);
    }
    ASSERT_LT(ids.size(), Bound) << "the supply of timers never ran out";
    EXPECT_EQ(platform().startTimer(3'600'000, ticker), 0u);
    platform().stopTimer(ids.back());
    ids.pop_back();
    const platform::TimerId again = platform().startTimer(3'600'000, ticker);
    EXPECT_NE(again, 0u);
    ids.push_back(again);
    for (platform::TimerId id : ids)
        platform().stopTimer(id);
    EXPECT_EQ(ticker.ticks, 0);
}

} // namespace
} // namespace contract
