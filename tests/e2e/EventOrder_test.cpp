// The event-order contract on the X11 backend, in this process, on the rig's
// private server with openbox; the clicks go in through XTest as a user's,
// and the window manager closes and restores the window as a taskbar asks
// it to.  An X error of the program's requests fails the case: the backend
// only reports it, and a request on a window that a client destroyed from
// inside a call shows that way.
#include "platform/x11/X11.h"
#include "tests/e2e/Desktop.h"
#include "tests/platform/EventOrder.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <unistd.h>

using contract::EventOrder;

namespace {

constexpr long NormalState = 1, IconicState = 3;

// Xlib's error handler is the process's: the rig's own connection has its
// errors too (it reads properties of windows that may be gone), and they are
// told apart by when they come, since each connection handles its errors
// only inside its own calls.
bool inDesktopCall = false;
XErrorHandler backendHandler = nullptr;

int failOnProgramError(Display* display, XErrorEvent* error) {
    if (!inDesktopCall) {
        char text[160] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        ADD_FAILURE() << "X error of the program: " << text << " (request "
                      << int(error->request_code) << "." << int(error->minor_code) << ")";
    }
    return backendHandler != nullptr ? backendHandler(display, error) : 0;
}

// Runs one call of the rig's connection.
template <class Call> auto onDesktop(Call call) {
    struct Scope {
        Scope() { inDesktopCall = true; }
        ~Scope() { inDesktopCall = false; }
    } scope;
    return call(e2e::desktop());
}

class X11 final : public contract::RealClockBackend {
public:
    X11() {
        setenv("DISPLAY", e2e::desktop().display().c_str(), 1);
        platform_ = platform::x11::createPlatform();
        backendHandler = XSetErrorHandler(failOnProgramError);
    }
    ~X11() override {
        platform_.reset();
        XSetErrorHandler(backendHandler);
    }
    platform::Platform& platform() override { return *platform_; }
    // A frameless window's place is its client area's.
    void click(platform::Window& window, platform::Point at) override {
        const platform::Point origin = window.position();
        onDesktop([&](e2e::Desktop& desktop) {
            desktop.movePointer(origin.x + at.x, origin.y + at.y);
            desktop.click(1);
        });
    }
    void requestClose(platform::Window&) override {
        const unsigned long window = managed();
        onDesktop([&](e2e::Desktop& desktop) { desktop.requestClose(window); });
    }
    void restore(platform::Window&) override {
        const unsigned long window = managed();
        onDesktop([&](e2e::Desktop& desktop) {
            desktop.activate(window);
            e2e::waitUntil([&] { return desktop.wmState(window) == NormalState; });
        });
    }
    bool minimised(platform::Window&) override {
        const unsigned long window = managed();
        return onDesktop(
            [&](e2e::Desktop& desktop) { return desktop.wmState(window) == IconicState; });
    }

private:
    // The suite's one window, as the window manager lists it (which may
    // come after its first paint).
    static unsigned long managed() {
        unsigned long found = 0;
        const bool listed = onDesktop([&](e2e::Desktop& desktop) {
            return e2e::waitUntil([&] {
                for (unsigned long window : desktop.windowsOf(getpid()))
                    if (desktop.textProperty(window, "_NET_WM_NAME") == "Event order")
                        found = window;
                return found != 0;
            });
        });
        if (!listed)
            ADD_FAILURE() << "the window manager lists no window of the suite";
        return found;
    }

    std::unique_ptr<platform::Platform> platform_;
};

std::unique_ptr<contract::EventOrderBackend> makeX11() {
    return std::make_unique<X11>();
}

INSTANTIATE_TEST_SUITE_P(Backend, EventOrder, ::testing::Values(contract::Backend{"X11", makeX11}),
                         contract::backendName);

} // namespace
