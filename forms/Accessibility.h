// Accessibility: what a form tells a screen reader, as one table.
//
// Each control says what it is to a reader by its Accessible* properties
// (Controls.h), which a layout sets like any other: a label is a label and a
// button a push button by default, any other control is left out until its
// layout gives it a role.  A form's elements are its visible controls with a
// role, in reading order (top to bottom, left to right; controls at one place
// in creation order), and TForm::describe() gives them to the platform as
// platform::AccessibleWindow: names, roles, places (client pixels, moved by
// the scroll offset), the focus (the focused control; on a form where none
// has it, its live element, which the form's keys change), the default
// button, the live element, and which of them act.  A form other than the
// main one is a dialog.
//
// A reader's action on element i comes back through the platform's loop as
// input does (TForm::accessibleAction) and runs the control's click, inside
// the application's guard; on a form a modal window disables it does what a
// press there does: it brings the modal window forward.
//
// The window is told (platform::Window::accessibleChanged) when an element's
// name changes to one a reader can speak (a name that becomes empty, as the
// die's face does while it rolls, is left unsaid: the next face is the
// news), when the focus moves, and when the list itself changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

class TControl;
class TForm;

namespace accessibility {

// The form's elements in reading order.
std::vector<TControl*> elementsOf(const TForm& form);
// What a caption shows: without the '&' that marks an accelerator ("&&"
// shows one '&').
std::string shownText(std::string_view caption);

// What controls and the router tell (Controls.cpp, Routing.cpp).
void nameChanged(TForm& form, TControl& control);
void elementsChanged(TForm& form);
void focusMoved(TForm& form);

} // namespace accessibility

} // namespace forms
