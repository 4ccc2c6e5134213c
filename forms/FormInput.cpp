/*
 * Sorts each mouse event by whether a scroll bar holds the mouse. During a hold, moves drag the
 * bar and the left release ends it; otherwise points are shifted into content coordinates and go
 * to the router. The hold begins in mouseDown() and ends in mouseUp() or releaseCapture().
 */
#include "forms/FormInput.h"

#include "forms/Form.h"

namespace forms {

void FormInput::mouseMove(platform::Point at, platform::Modifiers modifiers) {
    if (!form_.windowEnabled())
        return;
    if (scroll_.holding()) {
        scroll_.drag(at);
        return;
    }
    router_.mouseMove(scroll_.toContent(at), scroll_.view().contains(at), modifiers);
}

void FormInput::mouseDown(platform::Button button, platform::Point at,
                          platform::Modifiers modifiers, bool twice) {
    if (!form_.windowEnabled())
        return;
    // Taken before press() can start a hold, so the press that grabs a bar reaches the router as
    // outside the view, while a further press during the hold counts as inside and cannot grab
    // again.
    const bool inView = scroll_.holding() || scroll_.view().contains(at);
    if (!inView && router_.capture() == nullptr && button == platform::Button::Left &&
        scroll_.press(at) && form_.window())
        form_.window()->captureMouse();
    router_.mouseDown(button, scroll_.toContent(at), inView, modifiers, twice);
}

void FormInput::mouseUp(platform::Button button, platform::Point at,
                        platform::Modifiers modifiers) {
    const bool enabled = form_.windowEnabled();
    if (!enabled || scroll_.holding()) {
        router_.buttonReleased(button);
        if (enabled && button == platform::Button::Left) {
            scroll_.release();
            form_.window()->releaseMouse();
        }
        return;
    }
    router_.mouseUp(button, scroll_.toContent(at), scroll_.view().contains(at), modifiers);
}

void FormInput::wheel(int clicks) {
    if (form_.windowEnabled())
        scroll_.wheel(clicks);
}

void FormInput::releaseCapture() {
    if (scroll_.holding()) {
        scroll_.release();
        if (platform::Window* window = form_.window())
            window->releaseMouse();
    }
    router_.releaseCapture();
}

} // namespace forms
