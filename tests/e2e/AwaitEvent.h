// Waiting for one X event on a test's own connection, for tests that act
// as the window manager or watch the root themselves.
#pragma once

#include "tests/e2e/Desktop.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>

// Last: its macros (None, Bool...) would break the headers above.
#include <X11/Xlib.h>

namespace e2e {

// The next event of `type` on `display` within `seconds` that `wanted`
// accepts; the events before it are used up.
inline std::optional<XEvent> awaitEvent(Display* display, int type,
                                        const std::function<bool(const XEvent&)>& wanted,
                                        double seconds = DefaultDeadline) {
    std::optional<XEvent> found;
    waitUntil(
        [&] {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == type && wanted(event)) {
                    found = event;
                    return true;
                }
            }
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 100);
            return false;
        },
        seconds);
    return found;
}

} // namespace e2e
