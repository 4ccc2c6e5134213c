// The X11 backend's own classes, shared by the files of platform/x11/ and
// seen by nobody else (X11.h is the public face).
//
// X11Platform owns the connection and everything per display: atoms, the
// application's group leader window, cursors, fonts, the server-side copies
// of pictures (X11Image), the timers and the list of windows.  X11Window is one
// top-level window with its back buffer; X11Surface draws into that buffer
// while the window's client paints.  Where to start reading: Loop.cpp
// (handleEvent), then Window.cpp (what each event does to a window).
#pragma once

#include "platform/Platform.h"
#include "platform/TimerQueue.h"

#include <X11/Xft/Xft.h>
#include FT_TRUETYPE_TABLES_H
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>
#include <bitset>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <tuple>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace platform::x11 {

using Clock = TimerQueue::Clock; // CLOCK_MONOTONIC

// The atoms the backend speaks; Platform.cpp interns them all in one trip.
struct Atoms {
    Atom WM_PROTOCOLS, WM_DELETE_WINDOW, WM_STATE, WM_CLIENT_LEADER, UTF8_STRING, NET_SUPPORTED,
        NET_WM_NAME, NET_WM_ICON_NAME, NET_WM_ICON, NET_WM_PID, NET_WM_STATE, NET_WM_STATE_HIDDEN,
        NET_WM_STATE_MAXIMIZED_VERT, NET_WM_STATE_MAXIMIZED_HORZ, NET_WM_STATE_SKIP_TASKBAR,
        NET_WM_STATE_MODAL, NET_WM_WINDOW_TYPE, NET_WM_WINDOW_TYPE_NORMAL,
        NET_WM_WINDOW_TYPE_DIALOG, NET_FRAME_EXTENTS, NET_REQUEST_FRAME_EXTENTS, NET_ACTIVE_WINDOW,
        NET_WM_MOVERESIZE, MOTIF_WM_HINTS, NET_WORKAREA, NET_CURRENT_DESKTOP,
        NET_WM_STATE_FULLSCREEN, AT_SPI_BUS;
};

// A font opened through fontconfig, with the metrics the surface needs.
struct OpenFont {
    XftFont* font = nullptr;
    int ascent = 0;
    int descent = 0;
    int underlineOffset = 1; // below the baseline, to the top of the line
    int underlineThickness = 1;
    int strikeOffset = 3; // above the baseline, to the top of the line
    int strikeThickness = 1;
};

// The font functions, from the libraries loaded on the first text
// (FontLibrary.cpp); a NoFontError when they cannot be loaded.
#define TUMBALO_FONT_FUNCTIONS(X)                                                                  \
    X(XftFontMatch)                                                                                \
    X(FcInit)                                                                                      \
    X(XftFontOpenPattern)                                                                          \
    X(XftFontClose)                                                                                \
    X(XftLockFace)                                                                                 \
    X(XftUnlockFace)                                                                               \
    X(XftTextExtentsUtf8)                                                                          \
    X(XftDrawCreate)                                                                               \
    X(XftDrawDestroy)                                                                              \
    X(XftDrawSetClip)                                                                              \
    X(XftDrawSetClipRectangles)                                                                    \
    X(XftDrawStringUtf8)                                                                           \
    X(FcPatternCreate)                                                                             \
    X(FcPatternAddString)                                                                          \
    X(FcPatternAddDouble)                                                                          \
    X(FcPatternAddInteger)                                                                         \
    X(FcPatternAddBool)                                                                            \
    X(FcPatternDestroy)                                                                            \
    X(FT_MulFix)                                                                                   \
    X(FT_Get_Sfnt_Table)
struct FontLibrary {
#define TUMBALO_SLOT(name) decltype(&::name) name = nullptr;
    TUMBALO_FONT_FUNCTIONS(TUMBALO_SLOT)
#undef TUMBALO_SLOT
};
// Loaded on first use; prepareFontLibrary() starts loading it (and
// fontconfig's configuration) on a thread of its own, which that first use
// then waits for.
const FontLibrary& fontLibrary();
void prepareFontLibrary();

// How long a shown window's first paint holds the timers and the window
// manager's reports back at most (a window the window manager never maps
// must not stop them).
inline constexpr auto FirstPaintHold = std::chrono::seconds(2);

class X11Platform;
class X11Window;
class X11Accessibility;

// A picture copied to the server: its colours, and a one-bit mask of the
// pixels that are drawn (none when every pixel is).
class X11Image final : public platform::Image {
public:
    X11Image(X11Platform& platform, const ImageView& pixels, std::optional<Colour> key);
    ~X11Image() override;

    Size size() const override { return size_; }
    const platform::Platform* owner() const override;

    Picture colours() const { return coloursPicture_; }
    Picture mask() const { return maskPicture_; }

private:
    friend class X11Platform;
    void release();

    X11Platform* platform_;
    Size size_;
    Pixmap colours_ = None;
    Picture coloursPicture_ = None;
    Pixmap mask_ = None;
    Picture maskPicture_ = None;
};

class X11Platform final : public platform::Platform {
    friend class X11Image;

public:
    X11Platform();
    ~X11Platform() override;

    void setApplication(std::string_view title, const ImageView& icon) override;
    std::unique_ptr<platform::Window> createWindow(const WindowOptions& options,
                                                   WindowClient& client) override;
    std::unique_ptr<platform::Image> createImage(const ImageView& pixels,
                                                 std::optional<Colour> key) override;
    bool handleEvent() override;
    void postQuit() override;
    TimerId startTimer(int milliseconds, TimerClient& client) override;
    void stopTimer(TimerId id) override;
    Size textExtent(std::string_view text, const Font& font) const override;
    void prepareText() override { prepareFontLibrary(); }
    void openTarget(std::string_view target, platform::Window* owner) override;
    std::vector<Rect> monitors() const override;
    std::vector<Rect> workAreas() const override;
    int pixelsPerInch() const override { return pixelsPerInch_; }

    // For windows and surfaces.
    ::Display* display() const { return display_; }
    int screen() const { return screen_; }
    ::Window root() const { return root_; }
    Visual* visual() const { return visual_; }
    int depth() const { return depth_; }
    Colormap colormap() const { return colormap_; }
    XRenderPictFormat* visualFormat() const { return visualFormat_; }
    const Atoms& atoms() const { return atoms_; }
    ::Window groupLeader() const { return leader_; }
    // Sets _NET_WM_PID, WM_CLIENT_LEADER and WM_CLIENT_MACHINE on the window.
    void nameClient(::Window window);
    bool hasShape() const { return hasShape_; }
    xcb_connection_t* xcb() const { return xcb_; }
    unsigned long pixel(Colour colour) const;
    // Made when first asked for: cursors load Xlib's cursor theme support.
    ::Cursor cursor(Cursor cursor);
    void nameCursor(::Cursor made, const char* name);
    // A window manager owns the screen's WM_Sn selection, as every one
    // since ICCCM 2.0 does.  Without one, nobody but us gives our windows
    // the keyboard focus.  Asks the server only until the first windows are
    // painted (settleOnce()), or where it has no XFixes.
    bool windowManagerRuns();
    // The window manager lists `atom` in the root's _NET_SUPPORTED.  Read
    // once per turn of the loop, with the monitors (Monitors.cpp).
    bool windowManagerSupports(Atom atom) const;
    // The server time of the last input event, for focus and grab requests.
    Time lastInputTime() const { return lastInputTime_; }
    void noteInputTime(Time time) { lastInputTime_ = time; }
    const std::vector<unsigned long>& applicationIcon() const { return applicationIcon_; }

    // The last press of a mouse button on any window, for the windows' own
    // double-click detection.
    struct Press {
        ::Window window = None;
        unsigned button = 0;
        Time time = 0;
        int x = 0, y = 0;
        bool pairOpen = false; // a further quick press here makes a double
    };
    Press& lastPress() { return lastPress_; }
    // Whether the release of `button` on `window` has already come in and
    // waits to be handled; nothing is read for it.  Loop.cpp.
    bool releaseWaiting(::Window window, unsigned button);

    const OpenFont& font(const Font& font) const;
    GC pictureGc() const { return pictureGc_; }

    void addWindow(X11Window* window);
    void removeWindow(X11Window* window);
    const std::vector<X11Window*>& windows() const { return windows_; }
    const std::string& applicationTitle() const { return applicationTitle_; }
    // Once the watch for an accessibility bus runs (Accessibility.h).
    X11Accessibility* accessibility() const { return accessibility_.get(); }

private:
    void dispatch(XEvent& event);
    // The next event: one taken in before, then one XCB has read, then (with
    // `read`) one from a single read of the connection.  Loop.cpp.
    bool takeEvent(XEvent& event, bool read);
    const XEvent* peekEvent(bool read);
    void takeInQueued();
    void takeIn(xcb_generic_event_t* wire);
    bool leaveOut(const XEvent& event);
    std::optional<Clock::time_point> sayLeftOut(Clock::time_point now);
    bool toXEvent(xcb_generic_event_t* wire, XEvent& event);
    void watchWindowManager();
    void takeOwnerAnswer();
    void noteSelectionOwner(const xcb_xfixes_selection_notify_event_t& event,
                            std::uint32_t sequence);
    bool paintOnePending();
    bool settleOnce();
    bool timersHeld(Clock::time_point now, Clock::time_point& until) const;
    void reapChildren();
    OpenFont openFont(const Font& font) const;

    ::Display* display_ = nullptr;
    // XCB owns the event queue: see Loop.cpp.
    xcb_connection_t* xcb_ = nullptr;
    std::deque<XEvent> events_;
    std::size_t leftOut_ = 0;
    std::size_t takenSinceTrim_ = 0;
    std::optional<Clock::time_point> leftOutSaidAt_;
    // Presses taken in whose release has not come yet.
    std::bitset<32> buttonsTakenIn_;
    std::bitset<256> keysTakenIn_;
    int screen_ = 0;
    ::Window root_ = None;
    Visual* visual_ = nullptr;
    int depth_ = 0;
    Colormap colormap_ = None;
    XRenderPictFormat* visualFormat_ = nullptr;
    Atoms atoms_{};
    Atom windowManagerSelection_ = None;
    // The owner of that selection, as XFixes tells of its changes (from
    // settleOnce() on; its first event type, -1 until then), and XCB's
    // sequence of the request that asked for the owner before them, while
    // its answer is not taken.
    int fixesEvent_ = -1;
    ::Window windowManager_ = None;
    std::optional<std::uint32_t> ownerAsked_;
    bool hasShape_ = false;
    int pixelsPerInch_ = 96;
    struct Channel {
        int shift = 0;
        unsigned long maximum = 255; // the channel's mask, shifted down
    } red_, green_, blue_;
    unsigned long opaqueBits_ = 0;
    ::Window leader_ = None;
    ::Cursor arrow_ = None;
    ::Cursor hand_ = None;
    bool cursorsNamed_ = false;
    bool settled_ = false; // what waits until the first windows are painted is done
    // The monitors, their work areas and _NET_SUPPORTED, read in one round
    // trip once per turn of the loop (Monitors.cpp).
    struct DesktopLayout {
        std::vector<Rect> monitors;
        std::vector<Rect> workAreas;
        std::vector<Atom> supported;
    };
    mutable std::optional<DesktopLayout> layout_;
    const DesktopLayout& desktopLayout() const;
    // Asks for RandR's extension data, which desktopLayout() needs first, so
    // that it comes with the round trips of the start.
    void prefetchRandrData();
    GC pictureGc_ = nullptr;
    Time lastInputTime_ = CurrentTime;
    Press lastPress_;
    std::vector<unsigned long> applicationIcon_;
    std::string applicationTitle_;
    std::unique_ptr<X11Accessibility> accessibility_;

    std::vector<X11Window*> windows_; // in creation order, which is paint order
    TimerQueue timers_;
    bool quitPosted_ = false;
    // The desktop handlers started and not reaped yet (Shell.cpp).
    struct Child {
        pid_t pid;
        int pidfd; // -1 when the kernel gave none
        std::string target;
    };
    std::vector<Child> children_;

    mutable std::map<std::tuple<std::string, int, bool, bool>, OpenFont> fonts_;
    // The live pictures, freed with the connection if they outlive it.
    std::vector<X11Image*> images_;
};

class X11Window final : public platform::Window {
public:
    X11Window(X11Platform& platform, const WindowOptions& options, WindowClient& client);
    ~X11Window() override;

    void setTitle(std::string_view title) override;
    void setIcon(const ImageView& icon) override;
    void show() override;
    void hide() override;
    bool visible() const override { return visible_; }
    void minimize() override;
    WindowState state() const override { return state_; }
    void raise() override;
    void activate() override;
    void setEnabled(bool enabled) override;
    void setModal(bool modal) override;
    void setPosition(Point screenPosition) override;
    Point position() const override;
    void setClientSize(Size size) override;
    Size clientSize() const override { return size_; }
    std::optional<Edges> frameExtents() const override;
    void setShape(std::optional<std::span<const Rect>> banded) override;
    void beginMove(Button button, Point at) override;
    void setCursor(Cursor cursor) override;
    void invalidate(const Rect& area) override;
    void captureMouse() override;
    void releaseMouse() override;
    void accessibleChanged(AccessibleChange change, std::size_t index) override;

    // For the accessibility module (Accessibility.cpp): what the client
    // describes, its action, and what the window is.
    AccessibleWindow describe() const;
    void accessibleAction(std::size_t index);
    const std::string& title() const { return title_; }
    bool active() const { return active_; }
    bool modal() const { return modal_; }
    // The client area on the screen (one round trip).
    Rect screenRect() const;

    // For the loop.
    ::Window id() const { return window_; }
    void handle(XEvent& event);
    bool repaintPending() const;
    void repaint();
    // Shown, but its first paint has not reached the screen yet.
    bool awaitingFirstPaint(Clock::time_point& since) const;
    bool deliverPendingCaptureLoss();
    // Takes the answer to a grab asked for (a capture, the program's own
    // move), if it has come; true if it has.
    bool takeGrabAnswer();
    // Reports a change of place or state the window manager made, read back
    // from the server; false when there is none.
    bool reportWindowManagerChanges();
    bool reportsDue() const { return stateStale_ || positionStale_; }
    // Maps again a shown window that is still unmapped at its time for a
    // look, unless it is minimised; gives the time of its next look.
    std::optional<Clock::time_point> remapIfLost(Clock::time_point now);
    void applicationIconChanged();

private:
    void handleButton(const XButtonEvent& event, bool press);
    void handleKey(XKeyEvent& event, bool press);
    void handleConfigure(const XConfigureEvent& event);
    void handleProperty(const XPropertyEvent& event);
    void fitIntoOuterSize();
    void handleFocus(const XFocusChangeEvent& event, bool in);
    void makeWindow();
    void makeWindowAgain();
    void sendTitle();
    void sendShape();
    std::optional<Edges> readFrameExtents() const;
    void makeBackBuffer();
    void freeBackBuffer();
    void setSizeHints();
    void setIconProperty(const std::vector<unsigned long>& icon);
    void writeNetWmState();
    void endFallbackMove();
    // Sends the grab; gives XCB's sequence of the request.
    unsigned askForGrab(bool forMove, std::uint16_t events);
    void forgetGrab();
    std::vector<Atom> netWmStates() const;
    WindowState readState() const;
    Point clientOrigin() const;
    // Whether a client point lies on the window: its client area, and its
    // shape when it has one.
    bool holds(Point at) const;

    X11Platform& platform_;
    WindowClient& client_;
    ::Window window_ = None;
    // Set to false when the window dies, so that dispatch can tell whether
    // a client callback destroyed the window it was called for.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Size size_;
    bool resizable_ = true;
    bool decorated_ = true;
    bool dialog_ = false;
    std::optional<Colour> background_;
    ::Window owner_ = None;
    // What the window was given, for a window made anew (and for a screen
    // reader, the title).
    std::string title_;
    std::vector<unsigned long> icon_;
    ::Cursor cursor_ = None;
    // _NET_FRAME_EXTENTS as read when first asked for, and again once the
    // window manager has changed it.
    mutable std::optional<std::optional<Edges>> frameRead_;
    // The outer size to fit the client area into once the frame is known.
    std::optional<Size> outerSize_;
    bool visible_ = false;
    bool enabled_ = true;
    bool active_ = false;
    bool hasOwnIcon_ = false;
    bool skipTaskbar_ = false;
    bool modal_ = false;
    bool reparented_ = false;
    WindowState state_ = WindowState::Normal;
    // The _NET_WM_STATE maximising the window had when it was last hidden,
    // to be asked for again once it is shown.
    std::vector<Atom> keptStates_;
    std::optional<Point> reportedPosition_;

    // Back buffer and what is pending for the screen.
    Pixmap buffer_ = None;
    GC gc_ = nullptr;
    XftDraw* xftDraw_ = nullptr;
    Picture bufferPicture_ = None;
    bool bufferPainted_ = false;
    bool viewable_ = false;
    // Shown but not mapped: the window manager has not carried out our map
    // yet, or has unmapped the window without minimising it.
    bool mapped_ = false;
    // Destroyed by another client.
    bool gone_ = false;
    // Activated before it could be seen: takes the focus at its first exposure.
    bool focusWhenSeen_ = false;
    std::optional<Clock::time_point> remapAt_;
    Clock::duration remapWait_{};
    Rect damage_;  // to be painted by the client, then copied
    Rect exposed_; // already in the buffer, only to be copied
    bool firstPaintDue_ = false;
    Clock::time_point shownAt_;

    // The shape as set, in client pixels; none while rectangular.
    std::optional<std::vector<Rect>> shape_;

    // Input.
    bool captured_ = false;
    // The request that took the present grab: crossing events from before it
    // (the ungrab of an earlier press, queued behind it) are not its loss.
    unsigned long grabSerial_ = 0;
    bool captureLossPending_ = false;
    // The grab asked for and not answered yet.  It counts as taken until the
    // loop reads the answer (takeGrabAnswer): waiting for the answer would
    // take in all that a flood of input has sent meanwhile.
    struct GrabAsked {
        unsigned sequence; // XCB's, of the request
        bool forMove;      // the program's own move, or else a capture
    };
    std::optional<GrabAsked> grabAsked_;
    struct Move {
        bool active = false;
        unsigned button = 0;
        int pointerX = 0, pointerY = 0; // root, at the start
        Point windowAt;                 // frame, at the start
    } move_;
    // What the window manager changed, to read back and report after the
    // repaints (reportWindowManagerChanges()); a place a notice gave, on the
    // root, before the frame is taken off.
    bool stateStale_ = false;
    bool positionStale_ = false;
    std::optional<Point> placeKnown_;
    // Until the window is first shown, its place is where it was put.
    std::optional<Point> ownPlace_;
    // The button of a move asked of the window manager and not known to be
    // over (0: none).  Its release reaching us means the window manager
    // never took the pointer, or has let it go: any move it has yet to
    // start is cancelled.
    unsigned requestedMoveButton_ = 0;
    // The client area's place on the root at the press being handled.
    std::optional<Point> pressOrigin_;
};

class X11Surface final : public platform::Surface {
public:
    // `xftDraw` is the target's text drawing state, made on the first text
    // drawn (a window without text never starts Xft).
    X11Surface(X11Platform& platform, Drawable target, GC gc, XftDraw*& xftDraw, Picture picture,
               const Rect& area);
    ~X11Surface() override;
    // The target went while the client painted (it destroyed its window),
    // and its drawing state with it: nothing is reset at the end.
    void abandon() { abandoned_ = true; }

    void setClip(const Rect& clip) override;
    void fill(const Rect& area, Colour colour) override;
    void drawImage(const platform::Image& image, Point at) override;
    void drawLine(Point from, Point to, Colour colour) override;
    void drawText(Point at, std::string_view text, const Font& font, Colour colour) override;
    void drawFocusRect(const Rect& rect) override;

private:
    void applyClip();

    X11Platform& platform_;
    Drawable target_;
    GC gc_;
    XftDraw*& xftDraw_;
    Picture picture_;
    Rect area_;
    Rect clip_;
    bool abandoned_ = false;
};

// Says a protocol error on standard error unless it is an expected one, as
// Xlib's handler does for the errors of Xlib's requests (Platform.cpp); the
// loop hands it those of the requests sent through XCB.
void reportProtocolError(::Display* display, const xcb_generic_error_t& error);

// UTF-8 to Latin-1 for the old STRING properties; other characters become '?'.
std::string latin1FromUtf8(std::string_view text);
// The _NET_WM_ICON form: width, height, then 0xAARRGGBB per pixel.
std::vector<unsigned long> iconCardinals(const ImageView& icon);

} // namespace platform::x11
