/*
 * Turns a window's mouse, key and activation events into calls on the form's controls. A left
 * press captures the control under it, which then receives the mouse events up to the release;
 * without a capture, hitTest() chooses the control at the pointer. Keys go to the focused control
 * first, while Tab walks the tab order and typed characters go to the form's own handler. Handlers
 * can destroy the control or the form in mid-event, so weak references are tested after such calls
 * before anything else is touched. The form's changes in its controls have to reach added(),
 * removed() and stateChanged(), which keep capture, focus and tab order in step.
 */
#include "forms/Routing.h"

#include "forms/Accessibility.h"
#include "forms/Application.h"
#include "forms/Form.h"

#include <algorithm>

namespace forms {

namespace {

TMouseButton mouseButton(platform::Button button) {
    switch (button) {
    case platform::Button::Left:
        return mbLeft;
    case platform::Button::Right:
        return mbRight;
    case platform::Button::Middle:
        return mbMiddle;
    }
    return mbLeft;
}

unsigned buttonBit(TMouseButton button) {
    // Indexed by the button's value, so the order here has to follow that of TMouseButton.
    constexpr unsigned bits[] = {ssLeft, ssRight, ssMiddle};
    return bits[button];
}

} // namespace

// --- hit test and capture ----------------------------------------------------

InputRouter::Hit InputRouter::hitTest(platform::Point at) const {
    const std::span<TControl* const> controls = form_.controls();
    // Goes from the last control to the first, so the later one wins where two overlap. A hidden
    // or disabled control does not block the one beneath it.
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        TControl* control = *it;
        if (control->visible() && control->enabled() && control->boundsRect().contains(at))
            return {control, {at.x - control->left(), at.y - control->top()}};
    }
    return {};
}

TControl* InputRouter::target(platform::Point at) const {
    // A captured control is the target wherever the pointer is, even outside its bounds.
    return capture_ ? capture_.get() : hitTest(at).control;
}

void InputRouter::releaseCapture() {
    // The flags are cleared even when there is no capture, so an orphaned press is forgotten too.
    pressOrphaned_ = false;
    clicked_ = false;
    if (!capture_)
        return;
    TControl* released = capture_.get();
    // Emptied before the window and the control are called, so a nested releaseCapture() finds
    // nothing left to release.
    capture_.reset();
    if (platform::Window* window = form_.window())
        window->releaseMouse();
    released->pressCancelled();
}

void InputRouter::showCursorOf(const TControl* control) {
    if (platform::Window* window = form_.window())
        window->setCursor(control != nullptr && control->cursor() == crHandPoint
                              ? platform::Cursor::Hand
                              : platform::Cursor::Arrow);
}

TShiftState InputRouter::shiftState(platform::Modifiers modifiers) const {
    // mouseDown() sets its button's bit before asking and mouseUp() clears it before, so a press
    // reports its own button as held and a release does not.
    TShiftState shift = heldButtons_;
    if (modifiers & platform::Shift)
        shift |= ssShift;
    if (modifiers & platform::Control)
        shift |= ssCtrl;
    if (modifiers & platform::Alt)
        shift |= ssAlt;
    return shift;
}

// --- the mouse -----------------------------------------------------------------

void InputRouter::mouseMove(platform::Point at, bool inView, platform::Modifiers modifiers) {
    // During a capture, moves outside the view still reach the control, and the cursor stays as
    // the press left it.
    if (!capture_ && !inView) {
        showCursorOf(nullptr);
        return;
    }
    handled(&form_, [&] {
        TControl* control = target(at);
        if (!capture_)
            showCursorOf(control);
        // Coordinates are relative to the control and can be negative under a capture: x 30 for a
        // control at left 50 gives -20.
        if (control != nullptr)
            control->mouseMove(shiftState(modifiers), at.x - control->left(),
                               at.y - control->top());
    });
}

void InputRouter::mouseDown(platform::Button which, platform::Point at, bool inView,
                            platform::Modifiers modifiers, bool twice) {
    const TMouseButton button = mouseButton(which);
    // Recorded before any early return, so that a press outside the view still counts as held.
    heldButtons_ |= buttonBit(button);
    // A new left press ends the orphaned one; otherwise mouseUp() would swallow the release
    // belonging to this press.
    if (button == mbLeft)
        pressOrphaned_ = false;
    // The flag spoils at most one pair: any press, of whichever button, uses it up.
    twice = twice && !pairBroken_;
    pairBroken_ = false;
    if (!capture_ && !inView)
        return;
    // Each handler may close or destroy the form or the control: both are
    // checked before they are touched again.
    const Weak<TForm> form(&form_);
    handled(&form_, [&] {
        const Weak<TControl> control = target(at);
        if (!capture_)
            showCursorOf(control.get());
        if (!control)
            return;
        // A control that takes a double click as a press gets an ordinary one: no dblClick(), no
        // ssDouble, and a click() on release.
        const bool dbl = twice && !control->doubleClickIsPress();
        const TShiftState shift = shiftState(modifiers) | (dbl ? ssDouble : 0u);
        const int x = at.x - control->left(), y = at.y - control->top();
        if (button == mbLeft) {
            // Set before any handler runs, so that removed() can recognise the pressed control if
            // a handler deletes it.
            capture_ = control;
            // The second press of a double click earns no click(). The control hears click() at
            // the first release, dblClick() at the second press, and only mouseUp() at the second
            // release.
            clicked_ = !dbl;
            if (platform::Window* window = form_.window())
                window->captureMouse();
            if (dbl) {
                control->dblClick();
                if (!form || !control)
                    return;
            }
        }
        control->mouseDown(button, shift, x, y);
    });
}

void InputRouter::buttonReleased(platform::Button which) {
    heldButtons_ &= ~buttonBit(mouseButton(which));
}

void InputRouter::mouseUp(platform::Button which, platform::Point at, bool inView,
                          platform::Modifiers modifiers) {
    const TMouseButton button = mouseButton(which);
    buttonReleased(which);
    // The control that was pressed has gone, so this release is dropped once. The held bit is
    // already cleared above.
    if (button == mbLeft && pressOrphaned_) {
        pressOrphaned_ = false;
        return;
    }
    if (!capture_ && !inView)
        return;
    const Weak<TForm> form(&form_);
    handled(&form_, [&] {
        const Weak<TControl> control = target(at);
        if (!control)
            return;
        const int x = at.x - control->left();
        const int y = at.y - control->top();
        if (button == mbLeft) {
            bool clicked = false;
            // False for a left release without a capture, as when the press fell outside the view:
            // the control then gets mouseUp() alone.
            if (capture_ == control.get()) {
                // The press is wound up before click() runs, with its outcome kept in a local, so
                // the handler starts with no capture in force.
                clicked = clicked_;
                clicked_ = false;
                capture_.reset();
                if (platform::Window* window = form_.window())
                    window->releaseMouse();
                // With the capture over, the pointer may be above another control, or none.
                showCursorOf(hitTest(at).control);
            }
            if (clicked) {
                // Letting go outside the control cancels the click but not the mouseUp() below. On
                // a control at left 100 and 80 wide, a release at 185 gives x = 85 and no click.
                if (x >= 0 && y >= 0 && x < control->width() && y < control->height())
                    control->click();
                if (!form || !control)
                    return;
            }
        }
        control->mouseUp(button, shiftState(modifiers), x, y);
    });
}

// --- keys --------------------------------------------------------------------------

bool InputRouter::keyDown(platform::Key key, platform::Modifiers modifiers) {
    bool usedUp = false;
    const Weak<TForm> form(&form_);
    handled(&form_, [&] {
        // Tab is used up even when Control or Alt is held, though the focus then stays put.
        if (key == platform::Key::Tab) {
            if ((modifiers & (platform::Control | platform::Alt)) == 0)
                selectNext((modifiers & platform::Shift) == 0);
            usedUp = true;
            return;
        }
        const TShiftState shift = shiftState(modifiers);
        if (TWinControl* control = focused_.get();
            control != nullptr && control->CanFocus() && control->keyDown(key, shift)) {
            usedUp = true;
            return;
        }
        // The focused control's handler may refuse the key and still have destroyed the form, and
        // tabOrder_ with it.
        if (!form)
            return;
        if ((key == platform::Key::Enter || key == platform::Key::Escape) && modifiers == 0) {
            // A copy: a button's handler may destroy controls, or the form.
            const std::vector<Weak<TWinControl>> order(tabOrder_.begin(), tabOrder_.end());
            for (const Weak<TWinControl>& control : order) {
                // Offered in tab order until one control takes the key; those destroyed on the way
                // are skipped.
                if (control && control->CanFocus() && control->dialogKey(key)) {
                    usedUp = true;
                    return;
                }
                if (!form)
                    return;
            }
        }
    });
    return usedUp;
}

// A system character (typed with Alt) is the window system's, not the form's.
void InputRouter::typed(char32_t character, bool system) {
    if (system || character == 0)
        return;
    handled(&form_, [&] {
        char32_t key = character;
        // Held in a local while it runs, so the handler may assign another to OnKeyPress. Nothing
        // reads `key` after the call.
        if (const TKeyPressEvent handler = form_.OnKeyPress)
            handler(&form_, key);
    });
}

void InputRouter::keyUp(platform::Key key, platform::Modifiers modifiers) {
    if (!focused_)
        return;
    handled(&form_, [&] { focused_->keyUp(key, shiftState(modifiers)); });
}

// --- the focus and the tab order ---------------------------------------------------

void InputRouter::setFocus(TWinControl* control) {
    if (control == focused_.get())
        return;
    // Thrown before anything changes, so the old focus stays. The control must sit directly on
    // this form; null skips the test and clears the focus.
    if (control != nullptr && (control->parent() != &form_ || !control->CanFocus()))
        throw Exception("Cannot focus a disabled or invisible window");
    TWinControl* previous = focused_.get();
    // Switched before either control is told, so both see the new focus when focusChanged() runs.
    focused_ = control;
    if (previous != nullptr)
        previous->focusChanged();
    if (control != nullptr)
        control->focusChanged();
    accessibility::focusMoved(form_);
}

void InputRouter::selectNext(bool forward) {
    const int count = int(tabOrder_.size());
    // Without a focus the walk starts just outside the list, so the first step lands on the first
    // control going forward and on the last going back.
    const int start = focused_ ? tabOrderOf(*focused_.get()) : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        // The added count mends C++'s negative remainder: one step back from 0 among 4 gives -1,
        // then 3. The last step comes round to the start, and an empty list never enters the loop.
        const int i = ((start + (forward ? step : -step)) % count + count) % count;
        TWinControl* candidate = tabOrder_[std::size_t(i)];
        if (candidate->tabStop() && candidate->CanFocus()) {
            setFocus(candidate);
            return;
        }
    }
}

void InputRouter::activated(bool active) {
    handled(&form_, [&] {
        // Deactivation leaves focused_ alone, so the same control has the focus when the window
        // becomes active again.
        if (active && !focused_)
            selectNext(true);
        else if (focused_)
            focused_->focusChanged();
    });
}

int InputRouter::tabOrderOf(const TWinControl& control) const {
    const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), &control);
    return it == tabOrder_.end() ? -1 : int(it - tabOrder_.begin());
}

void InputRouter::moveInTabOrder(TWinControl& control, int order) {
    std::erase(tabOrder_, &control);
    // Clamped after the erase, so `order` counts among the other controls: moving A to 2 in A, B,
    // C gives B, C, A, and so does 9.
    const auto at = std::size_t(std::clamp(order, 0, int(tabOrder_.size())));
    tabOrder_.insert(tabOrder_.begin() + std::ptrdiff_t(at), &control);
}

// --- controls coming and going -------------------------------------------------------

void InputRouter::added(TControl& control) {
    // Controls that are not a TWinControl never enter the tab order; the rest join at its end.
    if (auto* focusable = dynamic_cast<TWinControl*>(&control))
        tabOrder_.push_back(focusable);
}

// A control that goes while it holds the capture ends its press: the rest
// of it, up to the left button's release, goes to no other control.
void InputRouter::removed(TControl& control) {
    // Unlike releaseCapture(), this does not call pressCancelled() on the control, which may
    // already be partly destroyed.
    if (capture_.refersTo(&control)) {
        capture_.reset();
        clicked_ = false;
        pressOrphaned_ = true;
        if (platform::Window* window = form_.window())
            window->releaseMouse();
    }
    // The focus is then dropped without setFocus(), so a leaving control gets no focusChanged().
    std::erase(tabOrder_, &control);
    // Gone (its liveness already cleared) or leaving.
    if (!focused_ || focused_.get() == &control)
        focused_.reset();
}

void InputRouter::stateChanged(TControl& control) {
    // The focus goes to no control rather than to the next one; a later Tab starts from the
    // beginning of the order.
    if (focused_ && focused_.get() == &control && !focused_->CanFocus())
        setFocus(nullptr);
}

} // namespace forms
