// The event-order contract on the Windows backend, in this process, under
// Wine on the end-to-end tests' X server (or on Windows itself).  The clicks
// go in through SendInput, as a user's: the system queues them as hardware
// input, behind whatever is already waiting.
#include "platform/win32/Win32.h"
#include "tests/platform/EventOrder.h"

#include <chrono>
#include <thread>
#include <windows.h>

using contract::EventOrder;

namespace {

class Win32 final : public contract::EventOrderBackend {
public:
    Win32() : platform_(platform::win32::createPlatform()) {}
    platform::Platform& platform() override { return *platform_; }
    // A frameless window's place is its client area's.
    void click(platform::Window& window, platform::Point at) override {
        const platform::Point origin = window.position();
        SetCursorPos(origin.x + at.x, origin.y + at.y);
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, input, sizeof(INPUT));
    }
    void busy(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
    std::chrono::milliseconds now() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

private:
    std::unique_ptr<platform::Platform> platform_;
};

std::unique_ptr<contract::EventOrderBackend> makeWin32() {
    return std::make_unique<Win32>();
}

INSTANTIATE_TEST_SUITE_P(Backend, EventOrder,
                         ::testing::Values(contract::Backend{"Win32", makeWin32}),
                         contract::backendName);

} // namespace
