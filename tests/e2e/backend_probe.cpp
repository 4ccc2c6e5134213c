// A small program on the X11 backend alone, for the backend's end-to-end
// tests: one frameless 199x200 window at 356,219, cut to a few rectangles,
// painted in one colour with a few drawings whose pixels the tests check,
// the hand pointer over the left part of its middle band, a timer started
// before the window is shown.  It prints what it receives, one line per
// event, and ends with exit code 0 when the window is asked to close.
// A left press on the bottom band moves the window; "m" minimises it; "d"
// disables its input until the next press, which enables it again; "l"
// has a close request arrive at the worst moment (see LateEvent below); "s"
// asks for a shape whose rectangles are not y-x banded, which the server
// refuses; "f" says the window's frame as the backend has it.
// With "--decorated" the window asks for a frame instead and an outer size
// of 241x200, its client area fitted to that once the frame is known.
#include "platform/x11/X11.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <array>
#include <cstdint>
#include <dlfcn.h>
#include <iostream>
#include <string>
#include <vector>

namespace {

using platform::Colour;
using platform::Point;
using platform::Rect;

constexpr Colour Background = 0x3366cc;

// y-x banded: three bands, the middle one split in two.
constexpr std::array<Rect, 4> Shape{{
    {20, 0, 180, 40},
    {0, 40, 90, 160},
    {110, 40, 199, 160},
    {40, 160, 160, 200},
}};
constexpr Rect HandArea{0, 40, 90, 160};

void say(const std::string& line) {
    std::cout << line << std::endl;
}

const char* nameOf(platform::Button button) {
    switch (button) {
    case platform::Button::Left:
        return "left";
    case platform::Button::Middle:
        return "middle";
    case platform::Button::Right:
        return "right";
    }
    return "?";
}

// A close request that reaches the socket right after the backend's loop
// has found nothing there, before the loop goes to sleep.  The look into
// XCB's queue below stands in for XCB's: once armed, the first look that
// finds the backend's queue empty has a second connection send the focused
// window (the
// probe's own) WM_DELETE_WINDOW and waits until the server has passed it on.
namespace LateEvent {

::Display* sender = nullptr;
bool armed = false;

void arm() {
    if (sender == nullptr) {
        sender = XOpenDisplay(nullptr);
    }
    armed = sender != nullptr;
}

void foundNothing(xcb_connection_t* connection) {
    if (!armed || connection == XGetXCBConnection(sender)) {
        return;
    }
    armed = false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(sender, &focus, &revert);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = focus;
    event.xclient.message_type = XInternAtom(sender, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(sender, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(sender, focus, False, NoEventMask, &event);
    XSync(sender, False);
    say("late close sent");
}

} // namespace LateEvent

class Probe final : public platform::WindowClient, public platform::TimerClient {
public:
    Probe(platform::Platform& platform, bool decorated)
        : platform_(platform), decorated_(decorated) {
        // Left half transparent (alpha 0, red if it were drawn), right half green.
        halfClear_.resize(20 * 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                halfClear_[std::size_t(y * 20 + x)] = x < 10 ? 0x00ff0000u : 0xff00ff00u;
            }
        }
        // Top half the key (yellow), bottom half blue.
        keyed_.resize(20 * 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                keyed_[std::size_t(y * 20 + x)] = y < 10 ? 0xffffff00u : 0xff0000ffu;
            }
        }
    }

    void run() {
        std::vector<std::uint32_t> icon(16 * 16, 0xffcc0000u);
        platform_.setApplication("Backend probe", {16, 16, icon.data()});
        platform::WindowOptions options;
        options.title = "Backend probe";
        options.position = {356, 219};
        options.clientSize = {199, 200};
        options.decorated = decorated_;
        if (decorated_) {
            options.outerSize = platform::Size{241, 200};
        }
        options.resizable = false;
        window_ = platform_.createWindow(options, *this);
        halfClearImage_ = platform_.createImage({20, 20, halfClear_.data()}, std::nullopt);
        keyedImage_ = platform_.createImage({20, 20, keyed_.data()}, 0xffff00);
        window_->setShape(std::span<const Rect>(Shape));
        // Due at once: only the hold on the first paint keeps it back.
        timer_ = platform_.startTimer(1, *this);
        window_->show();

        platform::Font font{"Liberation Sans", -11};
        for (const char* family : {"Liberation Sans", "Arial", "MS Sans Serif"}) {
            font.family = family;
            platform::Size size = platform_.textExtent("Made in Tumbalo", font);
            say("extent " + std::string(family) + " " + std::to_string(size.width) + " " +
                std::to_string(size.height));
        }
        while (platform_.handleEvent()) {
        }
        say("bye");
    }

    void paint(platform::Surface& surface, const Rect& area) override {
        surface.fill(area, Background);
        surface.drawImage(*halfClearImage_, {30, 5});
        surface.drawImage(*keyedImage_, {60, 5});
        surface.drawLine({120, 100}, {180, 100}, 0xff00ff);
        surface.drawText({120, 60}, "Probe", {"Liberation Sans", -16, true}, 0x000000);
        surface.drawFocusRect({120, 120, 180, 150});
        if (!painted_) {
            painted_ = true;
            say("paint");
        }
    }

    void tick() override {
        say("tick");
        platform_.stopTimer(timer_);
    }

    void mouseMove(Point at, platform::Modifiers) override {
        platform::Cursor cursor =
            HandArea.contains(at) ? platform::Cursor::Hand : platform::Cursor::Arrow;
        if (cursor != cursor_) {
            cursor_ = cursor;
            window_->setCursor(cursor);
        }
    }
    void mouseDown(platform::Button button, Point at, platform::Modifiers, bool twice) override {
        say(std::string("down ") + nameOf(button) + " " + std::to_string(at.x) + " " +
            std::to_string(at.y) + (twice ? " twice" : " once"));
        if (button == platform::Button::Left && at.y >= 160) {
            window_->beginMove(button, at);
        }
    }
    void mouseUp(platform::Button button, Point at, platform::Modifiers) override {
        say(std::string("up ") + nameOf(button) + " " + std::to_string(at.x) + " " +
            std::to_string(at.y));
    }
    void wheel(int clicks, Point, platform::Modifiers) override {
        say("wheel " + std::to_string(clicks));
    }
    bool keyDown(platform::Key key, platform::Modifiers) override {
        say("key " + std::to_string(int(key)));
        return false;
    }
    void typed(char32_t character, bool system) override {
        say(std::string(system ? "system character " : "character ") +
            std::to_string(std::uint32_t(character)));
        if (character == U'm') {
            window_->minimize();
        } else if (character == U'l') {
            lateOnRelease_ = true;
        } else if (character == U's') {
            // The lower band above the upper one.
            const Rect unbanded[] = {{0, 100, 199, 200}, {0, 0, 199, 100}};
            window_->setShape(std::span<const Rect>(unbanded));
            say("unbanded shape asked for");
        } else if (character == U'f') {
            const std::optional<platform::Edges> frame = window_->frameExtents();
            say(frame ? "frame " + std::to_string(frame->left) + " " + std::to_string(frame->top) +
                            " " + std::to_string(frame->right) + " " + std::to_string(frame->bottom)
                      : std::string("frame none"));
        } else if (character == U'd') {
            window_->setEnabled(false);
            say("disabled");
        }
    }
    // Armed once the key is up: the next look finds the connection empty.
    void keyUp(platform::Key, platform::Modifiers) override {
        if (lateOnRelease_) {
            lateOnRelease_ = false;
            LateEvent::arm();
        }
    }
    void activated(bool active) override { say(active ? "active" : "inactive"); }
    void closeRequested() override {
        say("close");
        platform_.postQuit();
    }
    void stateChanged(platform::WindowState state) override {
        say(state == platform::WindowState::Minimized   ? "state minimized"
            : state == platform::WindowState::Maximized ? "state maximized"
                                                        : "state normal");
    }
    void moved(Point at) override {
        say("moved " + std::to_string(at.x) + " " + std::to_string(at.y));
    }
    void resized(platform::Size size) override {
        say("resized " + std::to_string(size.width) + " " + std::to_string(size.height));
    }
    void captureLost() override { say("capture lost"); }
    void pressedWhileDisabled() override {
        say("pressed while disabled");
        window_->setEnabled(true);
    }
    void densityChanged(int ppi) override { say("density " + std::to_string(ppi)); }

private:
    platform::Platform& platform_;
    bool decorated_;
    std::unique_ptr<platform::Window> window_;
    platform::TimerId timer_ = 0;
    platform::Cursor cursor_ = platform::Cursor::Arrow;
    bool painted_ = false;
    bool lateOnRelease_ = false;
    std::vector<std::uint32_t> halfClear_;
    std::vector<std::uint32_t> keyed_;
    std::unique_ptr<platform::Image> halfClearImage_;
    std::unique_ptr<platform::Image> keyedImage_;
};

} // namespace

extern "C" xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* connection) {
    using Real = xcb_generic_event_t* (*)(xcb_connection_t*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "xcb_poll_for_queued_event"));
    xcb_generic_event_t* queued = real(connection);
    if (!queued) {
        LateEvent::foundNothing(connection);
    }
    return queued;
}

int main(int argc, char** argv) {
    try {
        auto platform = platform::x11::createPlatform();
        Probe probe(*platform, argc > 1 && std::string(argv[1]) == "--decorated");
        probe.run();
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "backend_probe: " << error.what() << '\n';
        return 1;
    }
}
