// The event-order contract on the X11 backend, in this process, on the rig's
// private server with openbox; the clicks go in through XTest as a user's.
#include "platform/x11/X11.h"
#include "tests/e2e/Desktop.h"
#include "tests/platform/EventOrder.h"

#include <cstdlib>
#include <thread>

using contract::EventOrder;

namespace {

class X11 final : public contract::EventOrderBackend {
public:
    X11() {
        setenv("DISPLAY", e2e::desktop().display().c_str(), 1);
        platform_ = platform::x11::createPlatform();
    }
    platform::Platform& platform() override { return *platform_; }
    // A frameless window's place is its client area's.
    void click(platform::Window& window, platform::Point at) override {
        const platform::Point origin = window.position();
        e2e::desktop().movePointer(origin.x + at.x, origin.y + at.y);
        e2e::desktop().click(1);
    }
    void busy(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
    std::chrono::milliseconds now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

private:
    std::unique_ptr<platform::Platform> platform_;
};

std::unique_ptr<contract::EventOrderBackend> makeX11() {
    return std::make_unique<X11>();
}

INSTANTIATE_TEST_SUITE_P(Backend, EventOrder, ::testing::Values(contract::Backend{"X11", makeX11}),
                         contract::backendName);

} // namespace
