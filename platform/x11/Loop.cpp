// The event loop and the timers.
//
// handleEvent() does exactly one thing per call, in this order of rank:
// the posted quit; an X event (input first, in the order the server sent
// it); a lost mouse capture; one window's pending repaint; one due timer
// tick; between the repaints and the ticks, one window's report of what the
// window manager changed (its place, its state), read back from the server
// then, so that those round trips never hold up a frame.  What the first
// frame does not need (settleOnce()) is done once, the first time nothing
// of that is waiting.  When nothing is due it blocks in poll() on the
// connection (and on the desktop handlers it started, Shell.cpp) with the
// time to the next due timer as its timeout, so an idle program does not
// wake up.  Nothing is held across a client callback, so a handler may run
// handleEvent() again (a modal dialog) or destroy its own window.
//
// XCB, not Xlib, owns the event queue.  Xlib's own queue takes in all that
// the connection holds at every flush and every reply, and keeps the memory
// of its longest queue for good: a flood of input (200,000 clicks) left the
// program 60 MB larger.  Here an event is read only when none is waiting,
// and one read takes in at most one buffer of XCB's; what a flood brings
// meanwhile waits in the server.  Replies still take in the events sent
// before them, which XCB keeps until they are taken; the last thing before
// poll() is a look into that queue, which poll() does not see.  Each event
// becomes an XEvent through Xlib's own converter for its type, which also
// keeps Xlib's state (the keyboard map) up to date.  With more than
// MaxWaiting events waiting, further input is left out (leaveOut) and the
// number said on standard error once the flood is handled.  The pointer
// grabs that presses ask for are answered through the loop too, looked for
// only when no event waits, as a look for an answer reads like one for an
// event: a press waits for no reply.
//
// Once an accessibility bus runs (Accessibility.h), a reader's queued
// action ranks with input, after the X events; the module's GLib
// descriptors and time-outs join the poll(), and what they bring is
// dispatched right after it.
//
// A shown window that the window manager leaves unmapped is asked for again
// (X11Window::remapIfLost) when its time comes, which also wakes the loop.
//
// Timers are the shared TimerQueue's, on the monotonic clock.  While a shown
// window has not had its first paint on the screen, ticks wait (at most FirstPaintHold, so a
// window the window manager never maps cannot stop the timers): a timer
// started before a window is shown never ticks before that window is seen.
#include "platform/x11/Accessibility.h"
#include "platform/x11/Internal.h"

#include <X11/Xlib-xcb.h>
// For XESetWireToEvent, Xlib's interface for extensions; its min and max
// macros would hide std::min and std::max.
#include <X11/Xlibint.h>
#undef min
#undef max
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace platform::x11 {

namespace {

// More input than this waiting to be handled is a flood, not a user.
constexpr std::size_t MaxWaiting = 512;
// Events taken in since the memory was last given back.
constexpr std::size_t TrimAfter = 4096;
// How often a desktop handler without a pidfd is looked at.
constexpr int ChildPollMs = 100;
// Requests sent since Xlib last waited for a reply, beyond which it is made
// to forget them (see handleEvent()).
constexpr unsigned long ForgetAfter = 1024;

} // namespace

bool X11Platform::handleEvent() {
    for (;;) {
        reapChildren();
        if (quitPosted_) {
            quitPosted_ = false;
            return false;
        }
        if (XEvent event; takeEvent(event, true)) {
            dispatch(event);
            return true;
        }
        if (accessibility_ && accessibility_->deliverAction())
            return true;
        // Read only now that no event waits: a look for an answer reads
        // from the connection as a look for an event does.
        for (X11Window* window : windows_)
            window->takeGrabAnswer();
        for (X11Window* window : windows_)
            if (window->deliverPendingCaptureLoss())
                return true;
        if (paintOnePending())
            return true;
        for (X11Window* window : windows_)
            if (window->reportWindowManagerChanges())
                return true;
        if (settleOnce())
            continue;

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
        for (X11Window* window : windows_)
            if (auto look = window->remapIfLost(now); look && (!wakeAt || *look < *wakeAt))
                wakeAt = look;
        if (auto sayAt = sayLeftOut(now); sayAt && (!wakeAt || *sayAt < *wakeAt))
            wakeAt = sayAt;
        // While XCB owns the event queue, Xlib keeps a record of every
        // request it sends until one of its calls waits for a reply, and the
        // requests of a roll or a move of the pointer have none: an evening
        // of rolling would keep thousands.  Once enough have gathered, one
        // round trip, made here where nothing else waits, lets it forget them
        // (and reports their errors), before the memory goes back below.
        if (NextRequest(display_) - 1 - LastKnownRequestProcessed(display_) > ForgetAfter)
            XSync(display_, False);
        // A reply takes in every event the server holds for us, a flood's
        // too; once they are handled, the memory goes back to the system.
        if (takenSinceTrim_ > TrimAfter) {
            takenSinceTrim_ = 0;
            malloc_trim(0);
        }

        // Reports held for a first paint wake us when the hold ends.
        if (Clock::time_point until;
            timersHeld(now, until) &&
            std::any_of(windows_.begin(), windows_.end(),
                        [](const X11Window* w) { return w->reportsDue(); }))
            wakeAt = wakeAt ? std::min(*wakeAt, until) : until;
        int timeout = -1;
        if (wakeAt) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count();
            timeout = int(std::clamp<long long>(wait, 0, 24 * 3600 * 1000));
        }
        // A started desktop handler's end wakes us too, to reap it and tell
        // of its failure at once; one without a pidfd is looked at often.
        std::vector<pollfd> waitFor{{ConnectionNumber(display_), POLLIN, 0}};
        for (const Child& child : children_)
            if (child.pidfd >= 0)
                waitFor.push_back({child.pidfd, POLLIN, 0});
            else if (timeout < 0 || timeout > ChildPollMs)
                timeout = ChildPollMs;
        // What is buffered goes out; a reply read since the check at the
        // top may have brought events with it.  Only with XCB's queue empty
        // is it safe to sleep.
        XFlush(display_);
        if (peekEvent(false))
            continue;
        layout_.reset(); // the window manager and the monitors may change while we sleep
        if (accessibility_)
            accessibility_->beforePoll(waitFor, timeout);
        poll(waitFor.data(), nfds_t(waitFor.size()), timeout);
        if (accessibility_)
            accessibility_->afterPoll(waitFor);
        // Whatever woke us (input, a hang-up, a child's end, the timeout),
        // the next round finds it: takeEvent reads and, if the server is
        // gone, ends the program through the IO error handler.
    }
}

// Input left out is said when the loop has caught up, at most once a
// second while a flood goes on.
std::optional<Clock::time_point> X11Platform::sayLeftOut(Clock::time_point now) {
    if (leftOut_ == 0)
        return std::nullopt;
    if (leftOutSaidAt_ && now < *leftOutSaidAt_ + std::chrono::seconds(1))
        return *leftOutSaidAt_ + std::chrono::seconds(1);
    std::fprintf(stderr,
                 "tumbalo: input came faster than it could be handled; %zu events of it were "
                 "left out\n",
                 leftOut_);
    leftOut_ = 0;
    leftOutSaidAt_ = now;
    return std::nullopt;
}

bool X11Platform::toXEvent(xcb_generic_event_t* wire, XEvent& event) {
    const int type = wire->response_type & 0x7f;
    if (type == 0) {
        // Of a request sent through XCB: Xlib's own errors reach its handler.
        reportProtocolError(display_, *reinterpret_cast<const xcb_generic_error_t*>(wire));
        return false;
    }
    if (fixesEvent_ >= 0 && type == fixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        noteSelectionOwner(*reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(wire),
                           wire->full_sequence);
        return false;
    }
    // Xlib's converter for the type, put back at once: extensions (XKB,
    // SHAPE) set their own when they start.
    using Converter = Bool (*)(::Display*, XEvent*, xEvent*);
    Converter convert = XESetWireToEvent(display_, type, nullptr);
    XESetWireToEvent(display_, type, convert);
    // The converter widens the 16-bit sequence against the last reply read;
    // an event read before that reply would look lost.  The serial is set
    // from XCB's full sequence below instead.
    reinterpret_cast<xEvent*>(wire)->u.u.sequenceNumber =
        static_cast<CARD16>(display_->last_request_read & 0xffff);
    event = XEvent{};
    if (!convert || !convert(display_, &event, reinterpret_cast<xEvent*>(wire)))
        return false;
    // The full serial of the request before it, from XCB's 32 bits.
    const unsigned long last = NextRequest(display_) - 1;
    unsigned long serial = (last & ~0xffffffffUL) | wire->full_sequence;
    if (serial > last && serial >= 0x100000000UL)
        serial -= 0x100000000UL;
    event.xany.serial = serial;
    return true;
}

// Input beyond MaxWaiting events waiting is left out: presses, key
// presses, moves, and releases, except the release of a press that was
// taken in (a move or a capture waits for it).  Every other event is taken.
bool X11Platform::leaveOut(const XEvent& event) {
    const bool full = events_.size() >= MaxWaiting;
    auto paired = [full](auto& pressed, std::size_t which, bool press) {
        if (press) {
            if (!full)
                pressed.set(which);
            return full;
        }
        if (pressed.test(which)) {
            pressed.reset(which);
            return false;
        }
        return full;
    };
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        return paired(buttonsTakenIn_, event.xbutton.button & 0x1f, event.type == ButtonPress);
    case KeyPress:
    case KeyRelease:
        return paired(keysTakenIn_, event.xkey.keycode & 0xff, event.type == KeyPress);
    case MotionNotify:
        return full;
    default:
        return false;
    }
}

void X11Platform::takeIn(xcb_generic_event_t* wire) {
    ++takenSinceTrim_;
    XEvent event;
    if (toXEvent(wire, event)) {
        if (leaveOut(event))
            ++leftOut_;
        else
            events_.push_back(event);
    }
    std::free(wire);
}

void X11Platform::takeInQueued() {
    while (xcb_generic_event_t* wire = xcb_poll_for_queued_event(xcb_))
        takeIn(wire);
}

const XEvent* X11Platform::peekEvent(bool read) {
    if (events_.empty())
        takeInQueued();
    while (events_.empty() && read) {
        xcb_generic_event_t* wire = xcb_poll_for_event(xcb_);
        if (!wire) {
            if (xcb_connection_has_error(xcb_)) {
                XNoOp(display_); // Xlib sees the loss and calls its handler
                XSync(display_, False);
            }
            break;
        }
        takeIn(wire);
        takeInQueued();
    }
    return events_.empty() ? nullptr : &events_.front();
}

bool X11Platform::releaseWaiting(::Window window, unsigned button) {
    takeInQueued();
    return std::any_of(events_.begin(), events_.end(), [&](const XEvent& e) {
        return e.type == ButtonRelease && e.xbutton.window == window && e.xbutton.button == button;
    });
}

bool X11Platform::takeEvent(XEvent& event, bool read) {
    if (!peekEvent(read))
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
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
        for (const XEvent* next; (next = peekEvent(true)) && next->type == MotionNotify &&
                                 next->xmotion.window == event.xmotion.window;)
            takeEvent(event, false);
        break;
    case KeyRelease:
        // Without detectable auto-repeat the server sends a release right
        // before each repeated press, with the same time: drop it.
        if (const XEvent* next = peekEvent(true)) {
            if (next->type == KeyPress && next->xkey.keycode == event.xkey.keycode &&
                next->xkey.time - event.xkey.time < 2)
                return;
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
    if (event.type == PropertyNotify && event.xproperty.window == root_ && accessibility_)
        accessibility_->rootPropertyChanged(event.xproperty);
}

} // namespace platform::x11
