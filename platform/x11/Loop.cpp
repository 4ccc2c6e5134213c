// The event loop and the timers.
//
// handleEvent() does exactly one thing per call, in this order of rank:
// the posted quit; an X event (input first, in the order the server sent
// it); a lost mouse capture; one window's pending repaint; one due timer
// tick; between the repaints and the ticks, one window's report of what the
// window manager changed (its place, its state), read back from the server
// then, so that those round trips never hold up a frame.  What the first frame does not need
// (settleOnce()) is done once, the first time nothing of that is waiting.  When nothing is due it
// blocks in poll() on the connection (and on the desktop handlers it started, Shell.cpp) with the
// time to the next due timer as its timeout, so an idle program does not wake up.  Xlib reads
// events into a queue of its own, which poll() does not see; the last thing
// before poll() is a look into that queue.  Nothing is held across a client
// callback, so a handler may run handleEvent() again (a modal dialog) or
// destroy its own window.
//
// A shown window that the window manager leaves unmapped is asked for again
// (X11Window::remapIfLost) when its time comes, which also wakes the loop.
//
// Timers are the shared TimerQueue's, on the monotonic clock.  While a shown
// window has not had its first paint on the screen, ticks wait (at most FirstPaintHold, so a
// window the window manager never maps cannot stop the timers): a timer
// started before a window is shown never ticks before that window is seen.
#include "platform/x11/Internal.h"

#include <algorithm>
#include <poll.h>
#include <vector>

namespace platform::x11 {

namespace {

// How often a desktop handler without a pidfd is looked at.
constexpr int ChildPollMs = 100;

} // namespace

bool X11Platform::handleEvent() {
    for (;;) {
        reapChildren();
        if (quitPosted_) {
            quitPosted_ = false;
            return false;
        }
        if (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            dispatch(event);
            return true;
        }
        for (X11Window* window : windows_) {
            if (window->deliverPendingCaptureLoss()) {
                return true;
            }
        }
        if (paintOnePending()) {
            return true;
        }
        for (X11Window* window : windows_) {
            if (window->reportWindowManagerChanges()) {
                return true;
            }
        }
        if (settleOnce()) {
            continue;
        }

        const auto now = Clock::now();
        Clock::time_point heldUntil;
        std::optional<Clock::time_point> wakeAt;
        if (!timers_.empty() && timersHeld(now, heldUntil)) {
            wakeAt = heldUntil;
        } else if (TimerClient* due = timers_.takeDue(now)) {
            due->tick();
            return true;
        } else {
            wakeAt = timers_.nextDue();
        }
        for (X11Window* window : windows_) {
            if (auto look = window->remapIfLost(now); look && (!wakeAt || *look < *wakeAt)) {
                wakeAt = look;
            }
        }

        // Reports held for a first paint wake us when the hold ends.
        if (Clock::time_point until;
            timersHeld(now, until) &&
            std::any_of(windows_.begin(), windows_.end(),
                        [](const X11Window* w) { return w->reportsDue(); })) {
            wakeAt = wakeAt ? std::min(*wakeAt, until) : until;
        }
        int timeout = -1;
        if (wakeAt) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count();
            timeout = int(std::clamp<long long>(wait, 0, 24 * 3600 * 1000));
        }
        // A started desktop handler's end wakes us too, to reap it and tell
        // of its failure at once; one without a pidfd is looked at often.
        std::vector<pollfd> waitFor{{ConnectionNumber(display_), POLLIN, 0}};
        for (const Child& child : children_) {
            if (child.pidfd >= 0) {
                waitFor.push_back({child.pidfd, POLLIN, 0});
            } else if (timeout < 0 || timeout > ChildPollMs) {
                timeout = ChildPollMs;
            }
        }
        // XPending sends what is buffered and reads what has come: events
        // that arrived since the check at the top (XFlush would read them
        // into Xlib's queue too, where poll() cannot see them).  Only with
        // both the queue and the socket empty is it safe to sleep.
        if (XPending(display_) > 0) {
            continue;
        }
        supported_.reset(); // the window manager and the monitors may change while we sleep
        monitors_.reset();
        poll(waitFor.data(), nfds_t(waitFor.size()), timeout);
        // Whatever woke us (input, a hang-up, a child's end, the timeout),
        // the next round finds it: XPending reads and, if the server is gone,
        // ends the program through the IO error handler.
    }
}

void X11Platform::postQuit() {
    quitPosted_ = true;
}

TimerId X11Platform::startTimer(int milliseconds, TimerClient& client) {
    return timers_.start(std::chrono::milliseconds(milliseconds), client, Clock::now());
}

void X11Platform::stopTimer(TimerId id) {
    timers_.stop(id);
}

bool X11Platform::timersHeld(Clock::time_point now, Clock::time_point& until) const {
    bool held = false;
    for (const X11Window* window : windows_) {
        Clock::time_point since;
        if (window->awaitingFirstPaint(since) && now < since + FirstPaintHold) {
            until = held ? std::min(until, since + FirstPaintHold) : since + FirstPaintHold;
            held = true;
        }
    }
    return held;
}

bool X11Platform::paintOnePending() {
    for (X11Window* window : windows_) {
        if (window->repaintPending()) {
            window->repaint();
            return true;
        }
    }
    return false;
}

void X11Platform::dispatch(XEvent& event) {
    switch (event.type) {
    case MotionNotify:
        // Only the latest of a run of moves matters.
        while (XPending(display_) > 0) {
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window) {
                break;
            }
            XNextEvent(display_, &event);
        }
        break;
    case KeyRelease:
        // Without detectable auto-repeat the server sends a release right
        // before each repeated press, with the same time: drop it.
        if (XEventsQueued(display_, QueuedAfterReading) > 0) {
            XEvent next;
            XPeekEvent(display_, &next);
            if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode &&
                next.xkey.time - event.xkey.time < 2) {
                return;
            }
        }
        break;
    default:
        break;
    }
    for (X11Window* window : windows_) {
        if (window->id() == event.xany.window) {
            window->handle(event);
            return;
        }
    }
}

} // namespace platform::x11
