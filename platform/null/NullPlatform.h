// The headless backend: windows without a screen, for fast, deterministic
// tests of everything above the platform boundary.
//
// Time is virtual: now() starts at 0 and moves only when the loop has nothing
// else to do (handleEvent() then jumps to the next due timer or scheduled
// action) or when a test calls advance().  Input is synthetic: the test
// queues it (press, release, key, close request...) or schedules an action
// for a virtual moment with at()/after(), which is how a nested modal loop is
// driven from outside.  handleEvent() keeps the order the form layer relies
// on: a taken quit first, then input in arrival order, scheduled actions as
// they fall due, pending repaints, and last the due timer ticks; it never
// blocks.  Each window paints into a pixel surface of its client size that
// the test reads, clipped to the window's shape like a real one, and shows
// the rest of its state (visible, enabled, shape, cursor, title...); it
// counts its paints and keeps the pictures its last paint drew.
//
// The window system's part is played plainly: input outside a window's shape
// or client area falls through (unless the window holds the capture); a
// press on a disabled window is reported as such and goes no further (a
// close request still reaches it: it is a command, not input); keys
// go to the active window; a press activates its window; an interactive move
// follows the pointer until the left button's release, which it swallows
// unless told to pass it on.  beginMove returns at once, the move going on in
// the loop, or, told so, runs a loop of its own until the release, as some
// window systems' moves do.  A screen reader is played as well: the test
// reads a window's describe() and the changes it was told of, and invokes an
// element's action, which reaches the client from the loop.
#pragma once

#include "platform/Platform.h"
#include "platform/TimerQueue.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::null {

class NullPlatform;

struct DrawnText {
    Point at;
    std::string text;
    Font font;
    Colour colour = 0;
};

// A picture a paint drew: which picture it is and its upper-left pixel in
// client pixels.
struct DrawnImage {
    const Image* image = nullptr;
    Point at;
    friend bool operator==(const DrawnImage&, const DrawnImage&) = default;
};

// The platform's copy of a picture's pixels.
class NullImage final : public Image {
public:
    NullImage(NullPlatform& platform, const ImageView& pixels, std::optional<Colour> key);
    ~NullImage() override;

    Size size() const override { return size_; }
    const Platform* owner() const override;

    std::uint32_t at(int x, int y) const {
        return pixels_[std::size_t(y) * std::size_t(size_.width) + std::size_t(x)];
    }
    // Whether drawing puts the pixel there.
    bool drawn(std::uint32_t pixel) const {
        return (pixel >> 24) != 0 && !(key_ && (pixel & 0xFFFFFFu) == *key_);
    }
    const std::optional<Colour>& key() const { return key_; }

private:
    friend class NullPlatform;
    NullPlatform* platform_;
    Size size_;
    std::vector<std::uint32_t> pixels_;
    std::optional<Colour> key_;
};

class NullWindow final : public Window {
public:
    NullWindow(NullPlatform& platform, int id, const WindowOptions& options, WindowClient& client);
    ~NullWindow() override;

    // platform::Window
    void setTitle(std::string_view title) override { title_ = title; }
    void setIcon(const ImageView& icon) override { iconSize_ = {icon.width, icon.height}; }
    void show() override;
    void hide() override;
    bool visible() const override { return visible_; }
    void minimize() override;
    WindowState state() const override { return state_; }
    void raise() override;
    void activate() override;
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    void setModal(bool modal) override { modal_ = modal; }
    void setPosition(Point screenPosition) override;
    Point position() const override { return position_; }
    void setClientSize(Size size) override;
    Size clientSize() const override { return size_; }
    std::optional<Edges> frameExtents() const override;
    void setShape(std::optional<std::span<const Rect>> banded) override;
    void beginMove(Button button, Point at) override;
    void setCursor(Cursor cursor) override { cursor_ = cursor; }
    void invalidate(const Rect& area) override;
    void captureMouse() override;
    void releaseMouse() override;
    void accessibleChanged(AccessibleChange change, std::size_t index) override;

    // What the test reads.
    int id() const { return id_; }
    const std::string& title() const { return title_; }
    const std::string& className() const { return options_.className; }
    bool enabled() const { return enabled_; }
    bool modal() const { return modal_; }
    bool decorated() const { return options_.decorated; }
    bool resizable() const { return options_.resizable && !options_.dialog; }
    bool dialog() const { return options_.dialog; }
    std::optional<Colour> background() const { return options_.background; }
    bool taskbarEntry() const { return options_.taskbarEntry; }
    const Window* owner() const { return options_.owner; }
    Size iconSize() const { return iconSize_; }
    const std::optional<std::vector<Rect>>& shape() const { return shape_; }
    Cursor cursor() const { return cursor_; }
    bool holdsCapture() const;
    bool active() const;
    int moveStarts() const { return moveStarts_; }
    int paintCount() const { return paintCount_; }
    // The client pixel as last painted (0x00RRGGBB; black before any paint).
    Colour pixel(int x, int y) const;
    // Every text drawn so far, in order.
    const std::vector<DrawnText>& texts() const { return texts_; }
    // The pictures the last paint drew, in order.
    const std::vector<DrawnImage>& lastPaintImages() const { return lastPaintImages_; }
    // Whether the pixel belongs to the window (client area and shape).
    bool holds(Point at) const;
    // What a reader reads of the window now (its client's describe()), and
    // each change the window was told of, in order.
    AccessibleWindow describe() const { return client_.describe(); }
    struct AccessibleChangeSeen {
        AccessibleChange change;
        std::size_t index;
        friend bool operator==(const AccessibleChangeSeen&, const AccessibleChangeSeen&) = default;
    };
    const std::vector<AccessibleChangeSeen>& accessibleChanges() const {
        return accessibleChanges_;
    }
    void clearAccessibleChanges() { accessibleChanges_.clear(); }
    Point clientOrigin() const;

private:
    friend class NullPlatform;
    friend class NullSurface;

    void paintNow();
    void updateShapeMap();

    NullPlatform& platform_;
    int id_;
    WindowOptions options_;
    WindowClient& client_;
    std::string title_;
    Size iconSize_;
    bool visible_ = false;
    bool framed_ = false; // shown once: the window manager has put its frame on
    bool enabled_ = true;
    bool modal_ = false;
    WindowState state_ = WindowState::Normal;
    Point position_;
    Size size_;
    std::optional<std::vector<Rect>> shape_;
    std::vector<std::uint8_t> inShape_; // per client pixel, while shaped
    Cursor cursor_ = Cursor::Arrow;
    std::optional<Rect> dirty_;
    std::vector<Colour> pixels_;
    std::vector<DrawnText> texts_;
    std::vector<DrawnImage> lastPaintImages_;
    std::vector<AccessibleChangeSeen> accessibleChanges_;
    int moveStarts_ = 0;
    int paintCount_ = 0;
};

class NullPlatform final : public Platform {
public:
    NullPlatform();
    ~NullPlatform() override;

    // platform::Platform
    void setApplication(std::string_view title, const ImageView& icon) override;
    std::unique_ptr<Window> createWindow(const WindowOptions& options,
                                         WindowClient& client) override;
    std::unique_ptr<Image> createImage(const ImageView& pixels, std::optional<Colour> key) override;
    bool handleEvent() override;
    void postQuit() override { quit_ = true; }
    TimerId startTimer(int milliseconds, TimerClient& client) override;
    void stopTimer(TimerId id) override;
    Size textExtent(std::string_view text, const Font& font) const override;
    void prepareText() override { ++textPreparations_; }
    void openTarget(std::string_view target, Window* owner) override {
        targets_.emplace_back(target);
        targetOwners_.push_back(owner);
    }
    std::vector<Rect> monitors() const override { return monitors_; }
    std::vector<Rect> workAreas() const override { return workAreas_.value_or(monitors_); }
    int pixelsPerInch() const override { return pixelsPerInch_; }

    // The clock, in virtual milliseconds since the platform was made.
    std::int64_t now() const { return now_; }
    void setMonitors(std::vector<Rect> monitors) { monitors_ = std::move(monitors); }
    // The frame the window manager puts around a decorated window when it is
    // first shown (until then it is not known).
    void setFrame(Edges frame) { frame_ = frame; }
    // Each monitor's work area; until set, the monitors themselves.
    void setWorkAreas(std::vector<Rect> areas) { workAreas_ = std::move(areas); }
    void setPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

    // Whether paints write pixels (they do unless told otherwise).  Without,
    // a paint still runs the client's whole paint and records what it drew,
    // only the pixels stay as they were: for runs of many thousand paints.
    void setRasterizing(bool on) { rasterizing_ = on; }
    bool rasterizing() const { return rasterizing_; }

    // How an interactive move behaves: whether beginMove runs the loop itself
    // until the release ends the move (time moving on as in handleEvent),
    // and whether that release then reaches the window as a mouseUp.
    void setMoveLoop(bool nested) { nestedMove_ = nested; }
    void setMoveReleaseReachesWindow(bool reaches) { moveReleaseReaches_ = reaches; }

    // Timers: while refused, startTimer() returns 0.
    void refuseTimers(bool refuse) { refuseTimers_ = refuse; }
    std::size_t runningTimers() const { return timers_.size(); }

    // How many times the program hinted that text comes soon.
    int textPreparations() const { return textPreparations_; }

    // Pictures made so far, and those still alive.
    int imagesMade() const { return imagesMade_; }
    std::size_t liveImages() const { return images_.size(); }

    // The live windows in creation order, and their stacking, bottom first.
    std::vector<NullWindow*> windows() const { return windows_; }
    std::vector<NullWindow*> stacking() const { return stacking_; }
    NullWindow* activeWindow() const { return active_; }
    NullWindow& window(const Window* window) const;

    // Synthetic input, queued behind what is queued already.  Points are in
    // the addressed window's client pixels.
    void moveMouse(NullWindow& window, Point at, Modifiers modifiers = 0);
    void press(NullWindow& window, Button button, Point at, Modifiers modifiers = 0,
               bool twice = false);
    void release(NullWindow& window, Button button, Point at, Modifiers modifiers = 0);
    // Press and release; a double-click is a click and a second press marked
    // `twice` with its release.
    void click(NullWindow& window, Point at, Button button = Button::Left);
    void doubleClick(NullWindow& window, Point at, Button button = Button::Left);
    void wheel(NullWindow& window, int clicks, Point at);
    // A key's press with what it types (0: nothing), `repeats` times as a
    // held key repeats, then its release; for the active window.  Each press
    // is a keyDown and, unless that used the key up, the character; one typed
    // with Alt held (and not Ctrl) is a system character.
    void type(Key key, char32_t character, Modifiers modifiers = 0, int repeats = 1);
    // The same apart: a key's press, or one repeat while it is held, and its
    // release.
    void pressKey(Key key, char32_t character, Modifiers modifiers = 0);
    void releaseKey(Key key, Modifiers modifiers = 0);
    void requestClose(NullWindow& window);
    // Whether a screen reader listens: only then do the windows keep the
    // changes they are told of (accessibleChanges()).
    void setReaderListening(bool listening) { readerListening_ = listening; }
    // A screen reader invokes the action of element `index` of the window's
    // describe(): the call returns at once, and the client is told from the
    // loop, in turn with the input (a disabled window too: the form decides).
    void invokeAccessibleAction(NullWindow& window, std::size_t index);
    // The user brings a minimised window back (taskbar, task switcher).
    void restore(NullWindow& window);
    // The window lands on a monitor of another density (or the desktop's
    // scaling changes): its client is told, as input is.
    void changeDensity(NullWindow& window, int pixelsPerInch);

    // Runs `action` as an event once the clock reaches `time` (absolute).
    void at(std::int64_t time, std::function<void()> action);
    void after(std::int64_t delay, std::function<void()> action) {
        at(now_ + delay, std::move(action));
    }

    // The program is busy for `milliseconds`: the clock moves on and nothing
    // is handled meanwhile.
    void busy(std::int64_t milliseconds) { now_ += std::max<std::int64_t>(0, milliseconds); }

    // Handles everything due now without moving the clock; false when a quit
    // is pending (left for the loop to take).
    bool runUntilIdle();
    // Handles everything due up to now() + milliseconds, moving the clock
    // there; false when a quit is pending.
    bool advance(std::int64_t milliseconds);

    bool quitPending() const { return quit_; }
    // Input that reached no window of the program (outside a shape, say).
    int fellThrough() const { return fellThrough_; }
    const std::vector<std::string>& openedTargets() const { return targets_; }
    // The window each target went with, in the same order.
    const std::vector<const Window*>& targetOwners() const { return targetOwners_; }
    const std::string& applicationTitle() const { return appTitle_; }
    // The texts the program measured so far (textExtent calls, not the
    // surface's own for drawing), each with its font.
    const std::vector<std::pair<std::string, Font>>& measured() const { return measured_; }

private:
    friend class NullWindow;
    friend class NullSurface;
    friend class NullImage;

    // A text's size, in the backend's font of fixed-width characters.
    static Size extent(std::string_view text, const Font& font);

    enum class Kind {
        Move,
        Down,
        Up,
        Wheel,
        KeyDown,
        KeyUp,
        Close,
        Activated,
        State,
        Moved,
        Resized,
        Density,
        AccessibleAction
    };
    struct Event {
        Kind kind;
        int window = 0;
        Button button = Button::Left;
        Point at{};
        Modifiers modifiers = 0;
        bool flag = false; // twice, active
        Key key = Key::Other;
        char32_t character = 0;
        int clicks = 0;
        WindowState state = WindowState::Normal;
        Size size{};
        int pixelsPerInch = 0;
        std::size_t element = 0;
    };
    struct Scheduled {
        std::int64_t time;
        std::uint64_t order;
        std::function<void()> action;
    };

    void queue(Event event) { input_.push_back(std::move(event)); }
    bool dispatchOne();
    void deliver(const Event& event);
    void deliverMouse(const Event& event);
    std::optional<std::int64_t> nextTime() const;
    NullWindow* find(int id) const;
    void setActive(NullWindow* window);
    void forget(NullWindow& window);

    std::int64_t now_ = 0;
    mutable std::vector<std::pair<std::string, Font>> measured_;
    std::vector<Rect> monitors_{{0, 0, 1920, 1080}};
    Edges frame_{4, 23, 4, 4};
    std::optional<std::vector<Rect>> workAreas_;
    int pixelsPerInch_ = 96;
    bool quit_ = false;
    bool refuseTimers_ = false;
    bool nestedMove_ = false;
    bool moveReleaseReaches_ = false;
    bool rasterizing_ = true;
    bool readerListening_ = false;
    int idleCalls_ = 0;
    int nextWindowId_ = 1;
    std::uint64_t nextOrder_ = 0;
    std::deque<Event> input_;
    TimerQueue timers_; // on the virtual clock: TimerQueue::Time{} is 0
    std::vector<Scheduled> scheduled_;
    std::vector<NullWindow*> windows_;
    std::vector<NullImage*> images_;
    int imagesMade_ = 0;
    int textPreparations_ = 0;
    std::vector<NullWindow*> stacking_;
    NullWindow* active_ = nullptr;
    NullWindow* capture_ = nullptr;
    NullWindow* moving_ = nullptr;
    Point moveGrab_; // the screen point the move follows from
    int fellThrough_ = 0;
    std::vector<std::string> targets_;
    std::vector<const Window*> targetOwners_;
    std::string appTitle_;
};

} // namespace platform::null
