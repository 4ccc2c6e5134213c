// A Wayland desktop for the end-to-end tests: weston with its XWayland
// module, the programs under test on XWayland.
//
// Weston runs on a bare private Xvfb (Desktop without a window manager)
// through its X11 backend: its one output is a 1280x1024 window at the
// Xvfb's origin, so the Xvfb's root shows exactly the compositor's picture
// (what weston's own screenshooter saves), and XTest input into the Xvfb
// reaches weston as a real seat's pointer and keyboard, and from there
// XWayland and the program, as a user's would.  (Weston's headless backend
// has no seat at all, and the XWayland of Debian 12 crashes on the first
// XTest event it is given without one.)
//
// Weston gets a private XDG_RUNTIME_DIR, no panel and a plain background
// from weston.ini beside this file; it picks the XWayland display number
// itself, the lowest free one, and logs "xserver listening on display :N".
// The rig connects to that display (which starts XWayland) and waits for
// weston's X window manager to announce itself before anything is started
// there.  What the X side knows (the window, its shape, its place) is read
// from XWayland; what the user sees, and all input, go through the Xvfb.
#pragma once

#include "tests/e2e/Desktop.h"

#include <memory>
#include <string>
#include <vector>

namespace e2e {

class WestonDesktop {
public:
    WestonDesktop();
    ~WestonDesktop();
    WestonDesktop(const WestonDesktop&) = delete;
    WestonDesktop& operator=(const WestonDesktop&) = delete;

    // The Xvfb that shows weston's output: pixels and input.
    Desktop& screen() { return *screen_; }
    // XWayland's display, for the programs under test.
    const std::string& display() const { return xwaylandDisplay_; }
    std::unique_ptr<Program> start(const std::string& path);

    // The mapped window of WM_CLASS "tumbalo"/"Tumbalo" whose _NET_WM_PID
    // is `pid`, anywhere in XWayland's tree (weston frames its windows),
    // awaited; 0 if none shows up in time.
    unsigned long findWindow(pid_t pid, double seconds = DefaultDeadline);
    std::vector<Box> shape(unsigned long window, ShapeKind kind);
    // The window's upper-left corner on XWayland's root, which is the
    // compositor's output.
    std::array<int, 2> position(unsigned long window);
    bool viewable(unsigned long window);
    // Moves the pointer to x, y over one of XWayland's windows and waits
    // until XWayland has it there: weston picks the surface under its
    // pointer only now and then, and a press that comes before it has gone
    // to the surface the pointer was over before.
    bool movePointerOnto(int x, int y);
    // Weston's log so far, for failure messages.
    std::string log() const;

private:
    struct Connection;

    void syncPointer();

    std::unique_ptr<Desktop> screen_;
    std::string scratch_; // XDG_RUNTIME_DIR, HOME and the log
    std::unique_ptr<Program> weston_;
    std::string xwaylandDisplay_;
    std::unique_ptr<Connection> connection_;
};

} // namespace e2e
