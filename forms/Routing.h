// InputRouter: where a form's mouse and keys go, and which control has the
// keyboard focus.
//
// - mouse: the control holding the capture, else the topmost visible and
//   enabled control whose rectangle holds the point (right and bottom edges
//   excluded); hitTest() gives it with the point made relative to it.  A
//   left press takes the capture and the clicked mark; the release gives
//   the capture up and fires OnClick (marked, and released inside the
//   control) before OnMouseUp.  A left double-click takes the capture, fires
//   OnDblClick and raises the press marked ssDouble, with no clicked mark.
//   Right and middle buttons take no capture: each event goes to the control
//   under the point.  A press before the form's window was disabled, hidden
//   or minimised and one after it are no double-click, whatever the window
//   system paired.  The pointer shape is that of the control under the
//   pointer.  Points come in as the controls' places have them (FormInput.h
//   moves them by the scroll offset first); a point the scroll bars
//   cover reaches a control only while it holds the capture.
// - keys: Tab and Shift+Tab move the focus along the tab order.  Every other
//   key goes to the focused control first; Enter and Escape without
//   modifiers that it leaves go to the default or the cancel button; a key
//   used up there types no character (the window is told so).  Characters
//   come apart from their keys; each one but a system character (typed with
//   Alt) reaches the form's OnKeyPress.
// - focus: when the form is activated and no control has it, the first
//   control in tab order that can take it does; it stays with its control
//   while the form is hidden; a control hidden or disabled loses it.
//
// Every handler may close or destroy its control or the form.  The router
// holds the capture and the focus as Weak references and checks the form and
// the control after each handler before it touches either again; a control
// that goes while it holds the capture takes the rest of its press, up to
// the release, with it.  Each handler runs inside the application's guard,
// which sends an escaping error to the default error display.
#pragma once

#include "forms/Controls.h"

#include <vector>

namespace forms {

class TForm;

class InputRouter {
public:
    // The control at a point and the point relative to it.
    struct Hit {
        TControl* control = nullptr;
        platform::Point local;
    };

    explicit InputRouter(TForm& form) : form_(form) {}

    // The hit rule without the capture.
    Hit hitTest(platform::Point at) const;
    TControl* capture() const { return capture_.get(); }
    // Gives up the capture and any clicked mark; the press in progress ends
    // without a click.
    void releaseCapture();
    // The left button's press went to the window system's move, which takes
    // its release.
    void leftButtonTaken() { heldButtons_ &= ~ssLeft; }
    // The window was disabled, hidden or minimised: the next press starts a
    // new pair.
    void pairBroken() { pairBroken_ = true; }

    // `inView`: whether the point lies in the area the scroll bars leave.
    void mouseMove(platform::Point at, bool inView, platform::Modifiers modifiers);
    void mouseDown(platform::Button button, platform::Point at, bool inView,
                   platform::Modifiers modifiers, bool twice);
    void mouseUp(platform::Button button, platform::Point at, bool inView,
                 platform::Modifiers modifiers);
    // A release that goes to no control (the form's input is disabled, or a
    // scroll bar holds the button).
    void buttonReleased(platform::Button button);
    // True when the key was used up, so that its character is not typed.
    bool keyDown(platform::Key key, platform::Modifiers modifiers);
    void typed(char32_t character, bool system);
    void keyUp(platform::Key key, platform::Modifiers modifiers);

    TWinControl* focused() const { return focused_.get(); }
    // Throws when `control` is not a control of the form that can focus.
    void setFocus(TWinControl* control);
    // Moves the focus to the next control Tab stops at (the first one when
    // none has the focus), or the previous one.
    void selectNext(bool forward);
    // The form's window gained or lost the activation.
    void activated(bool active);
    int tabOrderOf(const TWinControl& control) const;
    void moveInTabOrder(TWinControl& control, int order);

    // A control joined or leaves the form, or was hidden or disabled.
    void added(TControl& control);
    void removed(TControl& control);
    void stateChanged(TControl& control);

private:
    void showCursorOf(const TControl* control);
    TShiftState shiftState(platform::Modifiers modifiers) const;
    TControl* target(platform::Point at) const;

    TForm& form_;
    std::vector<TWinControl*> tabOrder_;
    Weak<TWinControl> focused_;
    Weak<TControl> capture_;
    unsigned heldButtons_ = 0;   // ssLeft, ssRight, ssMiddle
    bool clicked_ = false;       // the capture came with a plain left press, not released yet
    bool pressOrphaned_ = false; // the capture's control went before the release
    bool pairBroken_ = false;    // disabled, hidden or minimised since the last press
};

} // namespace forms
