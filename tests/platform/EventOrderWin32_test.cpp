// The event-order contract on the Windows backend, in this process, under
// Wine on the end-to-end tests' X server (or on Windows itself).  The clicks
// go in through SendInput, as a user's: the system queues them as hardware
// input, behind whatever is already waiting.  The close and the restore
// come as the taskbar sends them.
#include "platform/win32/Win32.h"
#include "tests/platform/EventOrder.h"

#include <windows.h>

using contract::EventOrder;

namespace {

class Win32 final : public contract::RealClockBackend {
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
    void requestClose(platform::Window&) override {
        PostMessageW(suiteWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    void restore(platform::Window&) override { ShowWindow(suiteWindow(), SW_RESTORE); }
    bool minimised(platform::Window&) override { return IsIconic(suiteWindow()) != FALSE; }

private:
    // The suite's one window, found by its title as another program finds it.
    static HWND suiteWindow() {
        HWND window = FindWindowW(nullptr, L"Event order");
        if (window == nullptr)
            ADD_FAILURE() << "no window of the suite";
        return window;
    }

    std::unique_ptr<platform::Platform> platform_;
};

std::unique_ptr<contract::EventOrderBackend> makeWin32() {
    return std::make_unique<Win32>();
}

INSTANTIATE_TEST_SUITE_P(Backend, EventOrder,
                         ::testing::Values(contract::Backend{"Win32", makeWin32}),
                         contract::backendName);

} // namespace
