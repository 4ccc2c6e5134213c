/*
 * Setters store their value and call updateTimer(), which replaces the platform timer; id_ is 0
 * while none runs.
 */
#include "forms/Timer.h"

#include "forms/Application.h"

namespace forms {

TTimer::TTimer(TComponent* Owner) : TComponent(Owner) {}

TTimer::~TTimer() {
    stop();
}

void TTimer::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    updateTimer();
}

void TTimer::setInterval(int milliseconds) {
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    updateTimer();
}

// Handlers are not compared, so binding the same one again also restarts a running countdown.
void TTimer::setOnTimer(TNotifyEvent handler) {
    onTimer_ = std::move(handler);
    updateTimer();
}

void TTimer::updateTimer() {
    stop();
    // A negative interval counts as off, just like 0.
    if (!enabled_ || interval_ <= 0 || !onTimer_)
        return;
    id_ = Application->platform().startTimer(interval_, *this);
    if (id_ == 0)
        throw EOutOfResources("Not enough timers available");
}

void TTimer::stop() {
    if (id_ != 0)
        Application->platform().stopTimer(id_);
    // Cleared so that a later stop(), such as the destructor's, does not stop the same id twice.
    id_ = 0;
}

void TTimer::tick() {
    // The handler may rebind OnTimer or destroy the timer (Types.h: Event).
    try {
        if (onTimer_)
            onTimer_(this);
    } catch (const std::exception&) {
        Application->HandleException(this);
    }
}

} // namespace forms
