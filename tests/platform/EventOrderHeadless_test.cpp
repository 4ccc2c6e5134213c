// The event-order contract on the headless backend: synthetic clicks, and a
// clock that moves while the program is busy.
#include "platform/null/NullPlatform.h"
#include "tests/platform/EventOrder.h"

using contract::EventOrder;

namespace {

// Every call goes to the one NullPlatform held here, so a window passed in must have been created
// through platform(); null_.window() finds the backend's own object for it.
class Headless final : public contract::EventOrderBackend {
public:
    platform::Platform& platform() override { return null_; }
    void click(platform::Window& window, platform::Point at) override {
        null_.click(null_.window(&window), at);
    }
    // Both clock calls count in milliseconds: busy(20ms) passes 20, enough to make a timer started
    // with period 1 due.
    void busy(std::chrono::milliseconds time) override { null_.busy(time.count()); }
    std::chrono::milliseconds now() override { return std::chrono::milliseconds(null_.now()); }
    void requestClose(platform::Window& window) override {
        null_.requestClose(null_.window(&window));
    }
    void restore(platform::Window& window) override { null_.restore(null_.window(&window)); }
    bool minimised(platform::Window& window) override {
        // Asks the backend's window, not the client, whose last told state may lag behind after a
        // restore.
        return null_.window(&window).state() == platform::WindowState::Minimized;
    }

private:
    // SetUp makes a new backend for each case, so no timers, windows or clock time carry over.
    platform::null::NullPlatform null_;
};

std::unique_ptr<contract::EventOrderBackend> makeHeadless() {
    return std::make_unique<Headless>();
}

INSTANTIATE_TEST_SUITE_P(Backend, EventOrder,
                         ::testing::Values(contract::Backend{"Headless", makeHeadless}),
                         contract::backendName);

} // namespace
