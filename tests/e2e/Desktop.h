// The end-to-end rig: a private X server with a real window manager, the
// programs under test started on it, and the server's own account of what
// they show.
//
// Desktop starts Xvfb (a free display number chosen by the server itself
// through -displayfd, 1280x1024x24 unless asked otherwise, no TCP) and openbox with the rc file
// beside this one, and waits until the window manager has announced itself
// (_NET_SUPPORTING_WM_CHECK); on a bare server, launchWindowManager starts
// openbox without waiting.  desktop() gives one per test process, made on
// first use and stopped when the process ends; every server and child is
// also killed should the test process die.  Everything is read back from
// the server: shape rectangles, pixels in root coordinates, the pointer's
// cursor name, WM_STATE, _NET_WM_STATE, _NET_FRAME_EXTENTS, places.  Input
// goes in through XTest.  Nothing here sleeps for a fixed time: waitUntil
// polls a condition up to a generous deadline.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace e2e {

// Generous: the tests must pass on a loaded two-core machine.
constexpr double DefaultDeadline = 30.0;

// Polls `condition` until it holds or `seconds` have passed.
bool waitUntil(const std::function<bool()>& condition, double seconds = DefaultDeadline);

// The lines of a text file; none if it cannot be read.
std::vector<std::string> readLines(const std::string& path);

// A rectangle as X reports it.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

// A program under test, with its standard output and error read back.
class Program {
public:
    // `environment` ("NAME=value"...) is added to the test's own, after DISPLAY.
    Program(const std::string& path, const std::vector<std::string>& arguments,
            const std::string& display, const std::vector<std::string>& environment = {});
    // Kills it if it still runs; a sanitizer's report on its standard error
    // fails the running test.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t pid() const { return pid_; }
    // The exit code once it has ended within `seconds`; no value if it runs
    // on (or was ended by a signal, reported as 128 + the signal).
    std::optional<int> waitForExit(double seconds = DefaultDeadline);
    // Once it has ended: the status as waitpid gave it (WIFSIGNALED, WCOREDUMP...).
    std::optional<int> waitStatus() const { return waitStatus_; }
    // Complete lines printed so far on standard output.
    std::vector<std::string> lines();
    bool waitForLine(const std::string& line, double seconds = DefaultDeadline);
    std::string errors(); // standard error so far

private:
    void readPipes();

    std::string path_;
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::optional<int> exitCode_;
    std::optional<int> waitStatus_;
};

enum class ShapeKind { Bounding, Input };

// The shape rectangles of `window` as the server behind `display` (an Xlib
// connection) reports them.
std::vector<Box> shapeRectangles(::_XDisplay* display, unsigned long window, ShapeKind kind);

// Runs `argv` with `environment` ("NAME=value"...) added, its standard
// output and error going to /dev/null; the child dies with the test process.
pid_t spawnQuietly(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment);
// Ends a child started here: SIGTERM, then SIGKILL if it is still there
// after 10 s; `pid` becomes -1.
void stopChild(pid_t& pid);

class Desktop {
public:
    // withWindowManager false gives a bare server, for tests that end it.
    explicit Desktop(bool withWindowManager = true);
    // A server with screen 0 as `screen` gives it ("WIDTHxHEIGHTxDEPTH") and
    // `serverArguments` added to its command line; `windowManagerConfig`
    // names an rc file for openbox other than the rig's own.
    Desktop(bool withWindowManager, const std::string& screen,
            const std::vector<std::string>& serverArguments = {},
            const std::string& windowManagerConfig = {});
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const std::string& display() const { return displayName_; }
    // Starts the window manager on a bare server and returns at once, as a
    // session starts it beside the programs it starts (the desktop then
    // lists windows as with one).
    void launchWindowManager();
    std::unique_ptr<Program> start(const std::string& path,
                                   const std::vector<std::string>& arguments = {},
                                   const std::vector<std::string>& environment = {});
    // Ends the X server at once, as a crash would.  The desktop's own
    // connection closes first, so nothing but display() and start() may be
    // asked of it afterwards.
    void killServer();

    // The managed top-level window of WM_CLASS "tumbalo"/"Tumbalo" whose
    // _NET_WM_PID is `pid`, awaited; 0 if none shows up in time.  Without a
    // window manager: the mapped top-level window of the root.
    unsigned long findWindow(pid_t pid, double seconds = DefaultDeadline);
    // The same for a window of another WM_CLASS (a program under Wine names
    // its windows after the executable, "tumbalo.exe").
    unsigned long findWindowOfClass(pid_t pid, const std::string& name,
                                    const std::string& className, double seconds = DefaultDeadline);
    // A viewable managed top-level window of `pid` other than `except` (a
    // dialog beside the main window), awaited; 0 if none shows up in time.
    unsigned long findOtherWindow(pid_t pid, unsigned long except,
                                  double seconds = DefaultDeadline);

    std::vector<Box> shape(unsigned long window, ShapeKind kind);
    // 0xRRGGBB of the screen at x, y, as the user sees it.
    std::uint32_t pixel(int x, int y);
    std::vector<std::uint32_t> pixels(const Box& area); // row by row
    std::string cursorName();
    std::optional<long> wmState(unsigned long window); // 1 normal, 3 iconic
    std::vector<std::string> netWmState(unsigned long window);
    // left, right, top, bottom
    std::optional<std::array<long, 4>> frameExtents(unsigned long window);
    // The window manager's title bar of `window` as the screen shows it:
    // its place (inside the frame's outer border, above the client area),
    // and per column whether it holds anything but the bar's background
    // (in each row, the row's commonest colour): the icon, the title's
    // letters, the buttons.  Empty when the window has no frame.
    struct TitleBar {
        Box place;
        std::vector<bool> ink;
    };
    TitleBar titleBar(unsigned long window);
    // The client area's upper-left corner on the screen.
    std::array<int, 2> position(unsigned long window);
    // The client area's width and height.
    std::array<int, 2> size(unsigned long window);
    bool viewable(unsigned long window);
    // Every managed top-level window of `pid` (as findWindow, not awaited),
    // in the window manager's order; without a window manager every
    // top-level window of `pid`, in stacking order.
    std::vector<unsigned long> windowsOf(pid_t pid);
    // A property of 8-bit items (STRING, UTF8_STRING...) as bytes, and its
    // type's name; no value when the window has none.
    std::optional<std::string> textProperty(unsigned long window, const std::string& name,
                                            std::string* typeName = nullptr);
    // A property of 32-bit items (CARDINAL, WINDOW, ATOM, WM_SIZE_HINTS...),
    // whatever its type, and the type's name.
    std::optional<std::vector<unsigned long>>
    longProperty(unsigned long window, const std::string& name, std::string* typeName = nullptr);
    // The window with the keyboard focus.
    unsigned long focus();
    // The window the window manager calls active (the root's
    // _NET_ACTIVE_WINDOW); 0 for none.
    unsigned long activeWindow();
    // Gives the keyboard focus to `window` itself (0: to no window), as
    // another program may.
    void setFocus(unsigned long window);
    // Asks the window manager to activate the window, as a taskbar would
    // (_NET_ACTIVE_WINDOW); this also brings a minimised window back.
    void activate(unsigned long window);
    // Asks the window manager to minimise the window (WM_CHANGE_STATE), as
    // its title bar's button does.
    void iconify(unsigned long window);
    // Asks the window manager to maximise the window both ways, or to undo
    // it (_NET_WM_STATE, from the user).
    void setMaximized(unsigned long window, bool maximized);
    // Asks for the window to be moved, as the program itself would
    // (XMoveWindow: the window manager places the frame there).
    void moveWindow(unsigned long window, int x, int y);

    // Replaces the server's resource database (RESOURCE_MANAGER on the
    // root window), as xrdb does; programs started afterwards read it.
    void setResources(const std::string& text);

    void movePointer(int x, int y);
    void press(int button);
    void release(int button);
    void click(int button);
    // Releases the button that ends a drag the window manager moves, and
    // waits until it has let the pointer go: until it has read the release,
    // its move holds the pointer, and a click meanwhile goes to it.  False
    // if it never does.
    bool endDrag(int button);
    void key(const std::string& keysymName);
    // A key held down, and its release.
    void keyDown(const std::string& keysymName);
    void keyUp(const std::string& keysymName);
    // Asks the window manager to close the window (_NET_CLOSE_WINDOW).
    void requestClose(unsigned long window);
    // Destroys another program's window, as any client may.
    void destroyWindow(unsigned long window);

private:
    struct Connection;

    void startServer(const std::string& screen, const std::vector<std::string>& arguments);
    void waitForButton(int button, bool down);
    void awaitWindowManager();

    std::string displayName_;
    std::string scratch_; // HOME and XDG folders for the window manager
    std::string windowManagerConfig_;
    pid_t server_ = -1;
    pid_t windowManager_ = -1;
    std::unique_ptr<Connection> connection_;
};

// The desktop of this test process.
Desktop& desktop();

} // namespace e2e
