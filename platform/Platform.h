// The window-system boundary.
//
// Everything the form layer needs of a window system, and no more: top-level
// windows, pictures the window system keeps (createImage once, drawn any
// number of times), a drawing surface lent to a window while it paints,
// input handed to the window's WindowClient, one event loop that can be
// entered again (modal dialogs run it from inside a handler), periodic
// timers, the desktop shell, the monitors, and what each window holds for
// assistive technology (describe()).  No type of any operating
// system appears here.  Each backend (x11/, win32/, null/) implements these
// classes behind its own factory; app/ picks one.
//
// The event order, which the form layer relies on and every backend keeps
// (tests/platform/EventOrder.h runs the same cases on each backend):
//  - handleEvent() does one thing per call.  A posted quit is taken before
//    anything else: that call returns false and handles nothing more.
//  - Input is handed out first, in the order it came.
//  - A window's pending repaint is done when no input is waiting.
//  - A due timer ticks only when neither input nor a repaint is waiting, one
//    tick per call; of several due, the one due first, ties in the order
//    they were started.  A timer that fell behind ticks once, its next tick
//    a whole period later (platform/TimerQueue.h keeps this for all).
//  - A timer started before a window is first shown never ticks before that
//    window's first paint.
//  - A client may run handleEvent() again from inside any call (a modal
//    loop), and may destroy the window it was called for, from a paint, an
//    input call or a timer's tick: the backend holds nothing across a call
//    into a client, and the destroyed window's client hears nothing more.
//  - A close request reaches a window whose input is disabled: a close is a
//    command, not input, and the client decides.
//  - minimize() and show() act on the window as the window system has it,
//    not as the client was last told: a minimise asked for again while the
//    client was last told the window is minimised (the window system may
//    have restored it since, its report still on the way) is carried out.
//  - startTimer() answers 0 when no timer can be had.
//  - beginMove() may return at once, the move going on in the window
//    system, or only after the button's release, having run the window
//    system's own loop meanwhile (a nested loop: input, repaints and ticks
//    go on inside it).  Whether the release itself then reaches the client,
//    and when, is the window system's matter.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return left >= right || top >= bottom; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool contains(Point p) const { return contains(p.x, p.y); }
    // The pixels both hold; Rect{} when they share none.
    Rect intersection(const Rect& other) const {
        const Rect common{std::max(left, other.left), std::max(top, other.top),
                          std::min(right, other.right), std::min(bottom, other.bottom)};
        return common.empty() ? Rect{} : common;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& other) const {
        if (empty())
            return other;
        if (other.empty())
            return *this;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How far a frame reaches beyond the client area on each side.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Edges&, const Edges&) = default;
};

// 0x00RRGGBB.
using Colour = std::uint32_t;

// Pixels lent for one call: width * height pixels 0xAARRGGBB, row by row
// from the top.  Pixels with alpha 0 are transparent; all others are drawn
// as they are.
struct ImageView {
    int width = 0;
    int height = 0;
    const std::uint32_t* pixels = nullptr;
};

class Platform;

// A picture the window system holds, made once by Platform::createImage
// from pixels it copies, and drawn any number of times.  It may outlive the
// platform that made it (a picture kept in a static, say): the platform's
// end frees what the window system held for it, and owner() is null from
// then on, so that its keeper knows to make a new one.
class Image {
public:
    virtual ~Image() = default;
    virtual Size size() const = 0;
    virtual const Platform* owner() const = 0;
};

// Thrown by a call that measures or draws text when the window system can
// give no font at all, not even a fallback: no text can be shown, so not
// even an error box.
class NoFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A font by family, as fontconfig or the system names it.  A negative
// pixelHeight is the character height without internal leading, a positive
// one the cell height (ascent plus descent).
struct Font {
    std::string family;
    int pixelHeight = -11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    friend bool operator==(const Font&, const Font&) = default;
};

enum class Button { Left, Right, Middle };

// Bits of Modifiers.
enum Modifier : unsigned { Shift = 1u << 0, Control = 1u << 1, Alt = 1u << 2 };
using Modifiers = unsigned;

// The keys the form layer looks at by themselves; every other key is Other
// and counts only through the character it types.
enum class Key { Other, Enter, Escape, Space, Tab, Left, Right, Up, Down };

enum class Cursor { Arrow, Hand };

enum class WindowState { Normal, Minimized, Maximized };

// Lent to a window's client while it paints; every call is clipped to the
// area being painted, to the clip set here and to the window's shape.
class Surface {
public:
    virtual ~Surface() = default;

    // Narrows the clip to `clip` (within the painted area) until the next call.
    virtual void setClip(const Rect& clip) = 0;
    virtual void fill(const Rect& area, Colour colour) = 0;
    // Draws the picture (made by this surface's platform) unscaled with its
    // upper-left pixel at `at`.
    virtual void drawImage(const Image& image, Point at) = 0;
    // A one-pixel line from `from` to `to`, both ends included.
    virtual void drawLine(Point from, Point to, Colour colour) = 0;
    // UTF-8 text with the top of its cell at `at.y`.
    virtual void drawText(Point at, std::string_view text, const Font& font, Colour colour) = 0;
    // A dotted rectangle, as a focused control shows.
    virtual void drawFocusRect(const Rect& rect) = 0;
};

// What assistive technology (a screen reader, a magnifier) is told of a
// window's content.  The form layer describes each window as one flat list
// of elements in reading order; a backend translates it for the desktop's
// accessibility service (AT-SPI on X11, MSAA on Windows), asks for it only
// while a reader listens, and asks again when told that it changed.
enum class AccessibleRole { Label, PushButton, Link };

struct AccessibleElement {
    AccessibleRole role = AccessibleRole::Label;
    std::string name; // UTF-8, the words a reader speaks
    std::string description;
    std::string target; // a link's target
    Rect bounds;        // client pixels
    bool focused = false;
    bool isDefault = false; // the default push button: Enter clicks it
    // A polite live region: a reader speaks each new name without the user
    // moving to it.
    bool live = false;
    // The element has one action (a push button's press, a link's click).
    bool actionable = false;
};

struct AccessibleWindow {
    bool dialog = false; // a dialog box; otherwise a plain frame
    std::vector<AccessibleElement> elements;
};

enum class AccessibleChange { Name, Focus, Elements };

// What a window tells the form layer.  Points are in client pixels.
class WindowClient {
public:
    virtual ~WindowClient() = default;

    virtual void paint(Surface& surface, const Rect& area) = 0;
    virtual void mouseMove(Point at, Modifiers modifiers) = 0;
    // `twice`: the window system's own detection of a quick second press of
    // the same button at about the same place.  It may pair a press before a
    // disable, hide or minimise with one after it (Windows does); the form
    // layer takes such a pair apart, in one place for every backend.
    virtual void mouseDown(Button button, Point at, Modifiers modifiers, bool twice) = 0;
    virtual void mouseUp(Button button, Point at, Modifiers modifiers) = 0;
    virtual void wheel(int clicks, Point at, Modifiers modifiers) = 0;
    // A key and the character it types come apart, as window systems make
    // characters of keys: keyDown once per press and per repeat, then, unless
    // it answered true (the key was used up: a dialog key, a button's Space),
    // typed() with the character that stroke makes, if it makes one.  The
    // characters are the desktop's: Enter 13 and Ctrl+Enter 10, Ctrl+M 13,
    // Space 32.  `system`: typed with Alt held (and not Ctrl), which is the
    // window system's (its menus and shortcuts), not text for the program.
    // An input method's character comes without a keyDown.
    virtual bool keyDown(Key key, Modifiers modifiers) = 0;
    virtual void typed(char32_t character, bool system) = 0;
    virtual void keyUp(Key key, Modifiers modifiers) = 0;
    virtual void activated(bool active) = 0;
    // The window system asks the window to close (close box, Alt+F4, taskbar),
    // also while its input is disabled: a close is a command, not input.
    // Where another program may destroy the window (X11), the window system
    // has closed it so, and says it here; the window's next show() then
    // shows it in a new one.
    virtual void closeRequested() = 0;
    virtual void stateChanged(WindowState state) = 0;
    virtual void moved(Point screenPosition) = 0;
    virtual void resized(Size clientSize) = 0;
    // The mouse capture was taken away (another window grabbed the pointer).
    virtual void captureLost() = 0;
    // A press reached the window while its input was disabled.
    virtual void pressedWhileDisabled() = 0;
    // The window is now on a monitor that asks for another density (moved
    // there, or the desktop's scaling changed), in pixels per inch; the
    // client fits itself to it as it did at start-up.  The window has taken
    // the place the window system gave it for the new density before the
    // call.  Only where monitors have densities of their own (Windows); the
    // X11 backend, whose desktop names one density for all, never calls it.
    virtual void densityChanged(int pixelsPerInch) = 0;
    // What the window holds, for assistive technology (asked only while a
    // reader listens).  The title is the window's own.
    virtual AccessibleWindow describe() const { return {}; }
    // A reader invoked the action of element `index` of describe().  The
    // reader's call has returned before this runs: the backend hands it out
    // from its loop, as input, so that what the action starts (a modal
    // dialog's loop) never holds the reader.
    virtual void accessibleAction(std::size_t /*index*/) {}
};

struct WindowOptions {
    std::string title;
    // The kind of window, as the form layer names it (its form's class):
    // where the window system gives each window a class of its own (Windows'
    // window classes, by which scripts and automation tools find a
    // program's windows), the window's class takes this name.  Empty: the
    // backend's own.
    std::string className;
    Point position; // of the outer frame, on the screen
    Size clientSize;
    bool decorated = true; // caption bar and frame from the window manager
    bool resizable = true;
    // A dialog box, as a message box is: of the frame's buttons only the
    // close button, no sizing, and the window system's dialog kind even
    // without an owner.
    bool dialog = false;
    bool taskbarEntry = true;
    class Window* owner = nullptr; // stays above its owner, no taskbar entry
    // For a decorated window: the outer size (client area and the window
    // manager's frame) to keep once the frame is known; the client area is
    // then sized to fit inside it.  No value: the client size stands.
    std::optional<Size> outerSize;
    // What the window system fills the window with before the first paint
    // reaches it (a window mapped over a slow link shows it, not whatever
    // was there).  No value: nothing, for a window whose every pixel its
    // first paint covers at once.
    std::optional<Colour> background;
};

class Window {
public:
    virtual ~Window() = default;

    virtual void setTitle(std::string_view title) = 0;
    virtual void setIcon(const ImageView& icon) = 0;
    // Shows the window; one shown but minimised is restored.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool visible() const = 0;
    virtual void minimize() = 0;
    virtual WindowState state() const = 0;
    virtual void raise() = 0;
    virtual void activate() = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Tells the window system that the window is, or no longer is, a modal
    // dialog of its owner; it takes effect when the window is next shown.
    virtual void setModal(bool modal) = 0;
    virtual void setPosition(Point screenPosition) = 0;
    virtual Point position() const = 0;
    virtual void setClientSize(Size size) = 0;
    virtual Size clientSize() const = 0;
    // The window manager's frame around the client area, as the window
    // system tells it: none while it has not (a decorated window before the
    // window manager has framed it), zero for a window without decoration.
    virtual std::optional<Edges> frameExtents() const = 0;
    // Shapes the window for drawing and input alike: y-x banded rectangles in
    // client pixels.  No value makes it rectangular again.
    virtual void setShape(std::optional<std::span<const Rect>> banded) = 0;
    // Starts the window system's interactive move from a press of `button`
    // at `at`; the window follows the pointer until the button is released.
    // May return only after the release (see the event order above).
    virtual void beginMove(Button button, Point at) = 0;
    virtual void setCursor(Cursor cursor) = 0;
    virtual void invalidate(const Rect& area) = 0;
    virtual void captureMouse() = 0;
    virtual void releaseMouse() = 0;
    // What the client's describe() gives has changed: element `index`'s name
    // (a live region's reader speaks it) or the focus, or the list itself.
    // Costs nothing while no reader listens.
    virtual void accessibleChanged(AccessibleChange /*change*/, std::size_t /*index*/) {}
};

// Told when a timer ticks.
class TimerClient {
public:
    virtual ~TimerClient() = default;
    virtual void tick() = 0;
};

using TimerId = std::uint32_t; // 0 is no timer

class Platform {
public:
    virtual ~Platform() = default;

    // The application's own identity: its title and icon label the taskbar
    // entry of every window that has one.
    virtual void setApplication(std::string_view title, const ImageView& icon) = 0;
    virtual std::unique_ptr<Window> createWindow(const WindowOptions& options,
                                                 WindowClient& client) = 0;
    // A picture to draw from now on, its pixels copied.  Drawing leaves out
    // the pixels with alpha 0 and, given a key, those of exactly that colour.
    virtual std::unique_ptr<Image> createImage(const ImageView& pixels,
                                               std::optional<Colour> key) = 0;

    // Handles one event, waiting while none is due.  Returns false, having
    // handled nothing else, once the quit posted by postQuit() is taken.
    virtual bool handleEvent() = 0;
    virtual void postQuit() = 0;

    // A periodic timer ticking every `milliseconds`, the first tick that long
    // from now.  Returns 0 when no timer can be had.
    virtual TimerId startTimer(int milliseconds, TimerClient& client) = 0;
    virtual void stopTimer(TimerId id) = 0;

    // Width and cell height of one line of text.
    virtual Size textExtent(std::string_view text, const Font& font) const = 0;
    // A hint that text is likely to be measured or drawn soon (the pointer
    // rests on what opens a window with text): a backend may get its fonts
    // ready meanwhile, without the caller waiting for it.
    virtual void prepareText() {}
    // Hands a target (a web address, a mailto: address) to the desktop shell;
    // does not wait and reports nothing to the caller (the backend tells the
    // user on standard error when the shell cannot take it).  `owner`, the
    // window the link was in, owns whatever the shell shows for it (a
    // choice of program, its own error), where the window system has such
    // a thing (Windows); none: the desktop's.
    virtual void openTarget(std::string_view target, Window* owner) = 0;
    virtual std::vector<Rect> monitors() const = 0;
    // Each monitor's work area, in the order of monitors(): the monitor less
    // the desktop's panels, or the whole monitor where the desktop says none.
    virtual std::vector<Rect> workAreas() const = 0;
    // The screen density the desktop asks programs to draw at, in pixels per
    // inch: 96 unless the desktop says otherwise.
    virtual int pixelsPerInch() const = 0;
    // Shows an error in the window system's own message box (`title`, the
    // text, the stop icon and one OK button), modal to `owner`, or to every
    // window of the program when there is none, and returns true once the
    // user has dismissed it.  Returns false at once where the window system
    // has no such box, or could not show it; the form layer then shows one of
    // its own.
    virtual bool showErrorBox(std::string_view /*title*/, std::string_view /*text*/,
                              Window* /*owner*/) {
        return false;
    }
};

} // namespace platform
