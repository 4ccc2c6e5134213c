// FormInput: a form's mouse input shared out between its scroll bars and
// its router.
//
// Points come in as the window gives them (client pixels).  While the
// window's input is disabled nothing reaches a bar or a control; the router
// only counts the buttons released.  A left press outside the view, on a
// bar, while no control holds the capture, is the bar's until its release
// (the window holds the mouse meanwhile), and so are the moves between.
// Everything else goes to the router (Routing.h), moved by the scroll
// offset and told whether it lies in the view.  No control of this layer has
// a wheel event: the wheel scrolls the form.
#pragma once

#include "forms/Routing.h"
#include "forms/ScrollArea.h"

namespace forms {

class TForm;

class FormInput {
public:
    FormInput(TForm& form, ScrollArea& scroll, InputRouter& router)
        : form_(form), scroll_(scroll), router_(router) {}

    void mouseMove(platform::Point at, platform::Modifiers modifiers);
    void mouseDown(platform::Button button, platform::Point at, platform::Modifiers modifiers,
                   bool twice);
    void mouseUp(platform::Button button, platform::Point at, platform::Modifiers modifiers);
    void wheel(int clicks);
    // Gives up a held bar and the router's capture; the press in progress
    // ends without a click.
    void releaseCapture();

private:
    TForm& form_;
    ScrollArea& scroll_;
    InputRouter& router_;
};

} // namespace forms
