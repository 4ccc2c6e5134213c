// What the X11 backend and its accessibility module tell each other.
//
// The module (platform/x11/atk/, a shared library of its own) carries
// everything that speaks to a screen reader: ATK, atk-bridge and GLib, which
// the program maps only once an accessibility bus runs (Accessibility.cpp
// loads it with dlopen).  It sees platform-level data only: each window's
// description (platform::AccessibleWindow), title, kind and place on the
// screen, all asked of the backend through Host when a reader asks; it
// knows no X11 type and no form.  A reader's action goes back through
// Host::act(), which queues it: the backend hands it to the window from its
// loop, after the reader's call has returned.
//
// The module's GLib main context (the default one) is served from the
// backend's own poll(): prepare() adds GLib's descriptors and lowers the
// timeout, dispatch() checks and dispatches after the poll.
#pragma once

#include "platform/Platform.h"

#include <cstdint>
#include <poll.h>
#include <string>
#include <vector>

namespace platform::x11::atk {

// Bumped whenever these classes change, so that a module of another build
// is refused rather than called wrongly.
inline constexpr int InterfaceVersion = 1;

using WindowKey = std::uint64_t; // the backend's name for one of its windows

struct WindowFacts {
    std::string title;
    bool shown = false;
    bool minimized = false;
    bool active = false; // the window system's active window
    bool modal = false;  // shown modally: the program's other windows wait for it
};

class Host {
public:
    virtual ~Host() = default;
    // The application's name, and its windows in creation order.
    virtual std::string applicationName() = 0;
    virtual std::vector<WindowKey> windows() = 0;
    // What a window holds and is; a window gone gives an empty description
    // and default facts.
    virtual AccessibleWindow describe(WindowKey window) = 0;
    virtual WindowFacts facts(WindowKey window) = 0;
    // The client area on the screen (asks the window system).
    virtual Rect screenRect(WindowKey window) = 0;
    // Queues element `index`'s action for the loop; returns at once.
    virtual void act(WindowKey window, std::size_t index) = 0;
};

class Module {
public:
    virtual ~Module() = default;
    // A window came or went (destroyed).
    virtual void windowAdded(WindowKey window) = 0;
    virtual void windowRemoved(WindowKey window) = 0;
    // What the window's client said changed (platform::Window::accessibleChanged).
    virtual void changed(WindowKey window, AccessibleChange change, std::size_t index) = 0;
    // Looks at every window's facts and tells readers of what changed since
    // the last look (shown, hidden, activated, deactivated, minimised...).
    virtual void sync() = 0;
    // Before the backend's poll(): GLib's descriptors appended to `fds`,
    // `timeout` (milliseconds, -1 none) lowered to GLib's.
    virtual void prepare(std::vector<pollfd>& fds, int& timeout) = 0;
    // After it: `fds` as prepare() left them, with poll()'s results.
    virtual void dispatch(const std::vector<pollfd>& fds) = 0;
};

} // namespace platform::x11::atk

// The module's one entry point, looked up with dlsym: a module for `host`,
// or null when `version` is not the module's InterfaceVersion or the bridge
// cannot start (`error` then says why).
extern "C" platform::x11::atk::Module* tumbalo_atk_create(platform::x11::atk::Host& host,
                                                          int version, std::string& error);
