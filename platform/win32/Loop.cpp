// The event loop and the timers.
//
// handleEvent() takes one message from the thread's queue and dispatches it
// to its window's procedure (Window.cpp), which tells the window's client.
// The system hands messages out in the order the platform promises: posted
// messages and input first, then WM_PAINT, and WM_TIMER only when nothing
// else is waiting; sent messages are delivered inside GetMessage.  An idle
// program sleeps in GetMessage and is not woken.
//
// The timers are a queue of deadlines on the monotonic clock; the one system
// timer, SetTimer on a hidden message-only window, is armed for the earliest
// of them.  Because the system timer is an ordinary window timer, the
// system's own modal loops (a window move, a message box) dispatch its ticks
// too, so the die's reveal still comes while the user drags the window.
// Each WM_TIMER ticks the one due timer the queue (platform/TimerQueue.h)
// gives, with its catch-up rule.  A refused system timer is a refused
// startTimer.
//
// The window procedures are called by the system, through its own frames,
// which a C++ exception cannot cross (on 32-bit MinGW it would end the
// program).  An error a client lets escape there is caught at the
// procedure's edge (Platform.cpp), kept, and thrown again here, once the
// system has handed control back: it leaves handleEvent() as it does on the
// other backends.  The first is kept; the system's own loop (a move, a
// message box) may run more procedures before it returns.
#include "platform/win32/Internal.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace platform::win32 {

namespace {

constexpr UINT_PTR SystemTimer = 1;
// Posted to the hidden window to wake GetMessage after postQuit.
constexpr UINT WakeMessage = WM_APP + 1;

} // namespace

bool Win32Platform::handleEvent() {
    for (;;) {
        if (quitPosted_) {
            quitPosted_ = false;
            return false;
        }
        if (!timers_.empty() && !systemTimerSet_)
            armTimer();
        MSG message{};
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0)
            return false; // WM_QUIT from the system: the session ends
        if (escaped_)     // from a message sent to us inside GetMessage
            std::rethrow_exception(std::exchange(escaped_, nullptr));
        if (got == -1)
            continue;
        if (message.hwnd == messages_ && message.message == WakeMessage)
            continue;
        TranslateMessage(&message); // posts WM_CHAR behind a WM_KEYDOWN
        DispatchMessageW(&message);
        if (escaped_)
            std::rethrow_exception(std::exchange(escaped_, nullptr));
        return true;
    }
}

void Win32Platform::keepEscaped(std::exception_ptr error) {
    if (!escaped_)
        escaped_ = std::move(error);
}

void Win32Platform::postQuit() {
    quitPosted_ = true;
    PostMessageW(messages_, WakeMessage, 0, 0);
}

TimerId Win32Platform::startTimer(int milliseconds, TimerClient& client) {
    const TimerId id = timers_.start(std::chrono::milliseconds(milliseconds), client, Clock::now());
    if (id == 0)
        return 0;
    armTimer();
    if (!systemTimerSet_) {
        timers_.stop(id); // the system has no timer left for us
        return 0;
    }
    return id;
}

void Win32Platform::stopTimer(TimerId id) {
    timers_.stop(id);
    armTimer();
}

// Sets the system timer to fire at the earliest deadline, or kills it when
// no timer is left.
void Win32Platform::armTimer() {
    const std::optional<Clock::time_point> due = timers_.nextDue();
    if (!due) {
        if (systemTimerSet_) {
            KillTimer(messages_, SystemTimer);
            systemTimerSet_ = false;
        }
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()).count();
    const UINT elapse = UINT(std::clamp<long long>(wait, USER_TIMER_MINIMUM, 24 * 3600 * 1000));
    systemTimerSet_ = SetTimer(messages_, SystemTimer, elapse, nullptr) != 0;
}

void Win32Platform::tickOneDue() {
    TimerClient* client = timers_.takeDue(Clock::now());
    armTimer(); // for the next deadline, or again when the system timer came early
    // The tick may stop or start timers, or destroy windows: nothing of the
    // queue is held across it.
    if (client != nullptr)
        client->tick();
}

LRESULT Win32Platform::messageWindowProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    if (message == WM_TIMER && wParam == SystemTimer) {
        tickOneDue();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace platform::win32
