// The event-order contract of platform/Platform.h as one suite of cases that
// every backend runs: the headless one in the unit tests, X11 in the
// end-to-end tests (on the rig's private server, input through XTest), and
// any other backend that can hand a click to its window system.
//
// The cases are value-parameterised over a factory of EventOrderBackend, so
// a backend's test executable links this suite and instantiates it once:
//
//     INSTANTIATE_TEST_SUITE_P(Backend, EventOrder,
//                              ::testing::Values(contract::Backend{"X11", makeX11}),
//                              contract::backendName);
//
// Each case makes a frameless window through Platform only, records what the
// window and its timers are told, and checks the order against the contract.
#pragma once

#include "platform/Platform.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace contract {

// What the suite needs of a backend beyond Platform.
class EventOrderBackend {
public:
    virtual ~EventOrderBackend() = default;
    virtual platform::Platform& platform() = 0;
    // A left press and its release at client point `at` of the shown window,
    // handed to the window system as a user's; returns once the window
    // system has it, waiting for the program to take it.
    virtual void click(platform::Window& window, platform::Point at) = 0;
    // The program is busy for `time`: the clock runs on, nothing is handled.
    virtual void busy(std::chrono::milliseconds time) = 0;
    // The backend's monotonic clock.
    virtual std::chrono::milliseconds now() = 0;
    // The window system asks the shown window to close, as the taskbar or
    // the window manager does; returns at once.
    virtual void requestClose(platform::Window& window) = 0;
    // The user brings the minimised window back (the taskbar): returns once
    // the window system has restored it, which the program may not have
    // heard of yet.
    virtual void restore(platform::Window& window) = 0;
    // Whether the window is minimised, by the window system's own account.
    virtual bool minimised(platform::Window& window) = 0;
};

// The clock of a backend on a real window system: the program's monotonic
// clock, and busy time spent asleep.
class RealClockBackend : public EventOrderBackend {
public:
    void busy(std::chrono::milliseconds time) override;
    std::chrono::milliseconds now() override;
};

// A backend by name (which names the cases too) and how to make one.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<EventOrderBackend>()> make;
    friend void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }
};

// The cases' names: the backend's, then the case's.
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

class Rig;

// The suite's fixture: the backend the factory makes, and a rig on it.
class EventOrder : public ::testing::TestWithParam<Backend> {
protected:
    EventOrder();
    ~EventOrder() override;
    void SetUp() override;
    void TearDown() override;

    EventOrderBackend& backend() { return *backend_; }
    platform::Platform& platform() { return backend_->platform(); }
    Rig& rig() { return *rig_; }

private:
    std::unique_ptr<EventOrderBackend> backend_;
    std::unique_ptr<Rig> rig_;
};

} // namespace contract
