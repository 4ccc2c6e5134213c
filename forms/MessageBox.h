// The stop box: the layer's message box for errors, a window of its own with
// a stop icon, the message and one OK button.
//
// It sits straight on the platform, with no form behind it, so it can report
// an error before any form exists.  OK is a left click on the button (press
// and release on it), Enter, Space or Escape; a close request dismisses it
// the same way.  It is a dialog box of a fixed size, with a close button
// alone on its frame, at least as wide as its title needs.  Whoever shows
// it runs the event loop until it is dismissed (TApplication::runModal, or
// the plain loop before there is an application); it hides when it goes.
// On a screen of another density than 96 pixels per inch its font scales
// by the density ratio, its icon, margins and button by the whole factor
// nearest it.
#pragma once

#include "forms/Picture.h"
#include "platform/Platform.h"

#include <memory>
#include <string>

namespace forms {

// The message as the error display shows it: "." appended when the message
// is not empty and its last character's code is above that of ".".
std::string withFullStop(std::string message);

// A 32 x 32 red disc with a white cross, transparent around the disc.
const Picture& stopIcon();

class StopBox final : private platform::WindowClient {
public:
    // Centred over `owner` when given (and stays above it), else on the
    // first monitor.
    StopBox(platform::Platform& platform, const std::string& title, std::string text,
            platform::Window* owner);
    ~StopBox() override;

    platform::Window& window() { return *window_; }
    // Shows the box in front, active.
    void show();
    bool dismissed() const { return dismissed_; }

private:
    int margin() const;
    platform::Size buttonSize() const;
    platform::Rect buttonRect() const;
    void paint(platform::Surface& surface, const platform::Rect& area) override;
    void mouseMove(platform::Point, platform::Modifiers) override {}
    void mouseDown(platform::Button button, platform::Point at, platform::Modifiers, bool) override;
    void mouseUp(platform::Button button, platform::Point at, platform::Modifiers) override;
    void wheel(int, platform::Point, platform::Modifiers) override {}
    bool keyDown(platform::Key, platform::Modifiers) override { return false; }
    void typed(char32_t character, bool system) override;
    void keyUp(platform::Key, platform::Modifiers) override {}
    void activated(bool) override {}
    void closeRequested() override { dismissed_ = true; }
    void stateChanged(platform::WindowState) override {}
    void moved(platform::Point) override {}
    void resized(platform::Size) override {}
    void captureLost() override { pressed_ = false; }
    void pressedWhileDisabled() override {}
    // Shown only for as long as the user reads it: it keeps the density it
    // opened at.
    void densityChanged(int) override {}

    platform::Platform& platform_;
    std::string text_;
    platform::Font font_;
    int factor_ = 1; // the whole factor of the screen density
    Picture icon_;
    platform::Size textSize_;
    int lineHeight_ = 0;
    std::unique_ptr<platform::Window> window_;
    bool pressed_ = false;
    bool dismissed_ = false;
};

} // namespace forms
