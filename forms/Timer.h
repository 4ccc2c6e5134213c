// TTimer: a periodic tick on the GUI thread.
//
// The timer runs a platform timer exactly while Enabled is True, Interval is
// not 0 and OnTimer is bound.  Every change of those three stops the platform
// timer and starts a fresh one when the three allow it, so the first tick is
// due Interval milliseconds after the change, with one exception: setting
// Enabled to the value it has does nothing, and so does not restart a
// running countdown.  When the platform has no timer to give, the setter
// raises EOutOfResources "Not enough timers available" and Enabled keeps the
// value just set; the timer is then silent until one of the three changes.
// Ticks come from the event loop (also a modal one); an error escaping
// OnTimer goes to the default error display.  Destroying the timer stops it.
#pragma once

#include "forms/Component.h"
#include "forms/Types.h"

namespace forms {

class TTimer : public TComponent, private platform::TimerClient {
public:
    explicit TTimer(TComponent* Owner);
    ~TTimer() override;

    std::string_view ClassName() const override { return "TTimer"; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    TNotifyEvent onTimer() const { return onTimer_; }
    void setOnTimer(TNotifyEvent handler);

    Property<TTimer, bool, &TTimer::enabled, &TTimer::setEnabled> Enabled{this};
    Property<TTimer, int, &TTimer::interval, &TTimer::setInterval> Interval{this};
    Property<TTimer, TNotifyEvent, &TTimer::onTimer, &TTimer::setOnTimer> OnTimer{this};

private:
    void updateTimer();
    void stop();
    void tick() override;

    bool enabled_ = true;
    int interval_ = 1000;
    TNotifyEvent onTimer_;
    platform::TimerId id_ = 0;
};

} // namespace forms
