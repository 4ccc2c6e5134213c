// Weston and XWayland for the end-to-end tests (see Weston.h).
//
// Weston is a Program of the rig, so it dies with the test process; it is
// asked to end with SIGTERM first, so that it ends XWayland and takes its
// display's lock file and socket away with it.
#include "tests/e2e/Weston.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>

#ifndef TUMBALO_WESTON_INI
#error "TUMBALO_WESTON_INI names weston's configuration file"
#endif

namespace e2e {

namespace {

// Xlib's default handler ends the process on an X error. A window may vanish between being listed
// and being asked about, so errors are swallowed here and the callers judge by each call's own
// result.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// A file that cannot be opened reads as an empty string, so polling the log before weston has
// created it simply finds nothing yet.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

// Closes the XWayland connection with its owner. The display is null until XOpenDisplay succeeds,
// and stays so if the constructor throws there, hence the check.
struct WestonDesktop::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

WestonDesktop::WestonDesktop() : screen_(std::make_unique<Desktop>(false)) {
    char pattern[] = "/tmp/tumbalo-weston-XXXXXX";
    if (!mkdtemp(pattern)) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    scratch_ = pattern;
    chmod(scratch_.c_str(), 0700); // weston insists on a private runtime folder
    weston_ = std::make_unique<Program>(
        "weston",
        std::vector<std::string>{"--backend=x11-backend.so", "--use-pixman", "--width=1280",
                                 "--height=1024", "--xwayland", "--socket=tumbalo", "--idle-time=0",
                                 "--config=" TUMBALO_WESTON_INI,
                                 "--log=" + scratch_ + "/weston.log"},
        screen_->display(),
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + scratch_, "HOME=" + scratch_,
                                 "XDG_CONFIG_HOME=" + scratch_});

    const std::string announcement = "xserver listening on display :";
    // The wait ends on either of two events: the announcement is complete, or weston has exited
    // and will never write it. Only the first fills xwaylandDisplay_, so the check after the wait
    // needs both conditions.
    bool listening = waitUntil([&] {
        const std::string text = log();
        const auto at = text.find(announcement);
        if (at == std::string::npos) {
            return weston_->waitForExit(0).has_value();
        }
        const auto digits = at + announcement.size();
        // A number counts only once something follows it. A log ending in "display :1" may be
        // about to become ":12", so the wait goes on; "display :12" and a line end gives ":12".
        const auto end = text.find_first_not_of("0123456789", digits);
        if (end == std::string::npos || end == digits) {
            return false; // the line is still being written
        }
        // Not ":" + a temporary, nor = ":": GCC 12 at -O3 reports a false
        // overlap for either.
        xwaylandDisplay_.assign(1, ':').append(text, digits, end - digits);
        return true;
    });
    if (!listening || xwaylandDisplay_.empty()) {
        throw std::runtime_error(
            "weston did not offer an XWayland display (are the weston and xwayland packages "
            "installed?); its log:\n" +
            log() + weston_->errors());
    }

    // The first client makes weston start XWayland, and then its window
    // manager, which announces itself on the root.
    connection_ = std::make_unique<Connection>();
    connection_->display = XOpenDisplay(xwaylandDisplay_.c_str());
    if (!connection_->display) {
        throw std::runtime_error("cannot connect to XWayland on " + xwaylandDisplay_ +
                                 "; weston's log:\n" + log() + weston_->errors());
    }
    // Xlib keeps one error handler per process, so this one also covers the connections that
    // syncPointer() and others open.
    XSetErrorHandler(ignoreErrors);
    Display* d = connection_->display;
    // False creates the atom if nobody has named it yet, so its value is good even when this runs
    // before the window manager is up.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    bool managed = waitUntil([&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A property that is not there still returns Success, with a count of 0. Only count == 1
        // shows that the window manager has set it.
        bool up = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                     &format, &count, &after, &data) == Success &&
                  data && count == 1;
        // Freed inside the lambda because each poll gets a new buffer, even one that holds no
        // items.
        if (data) {
            XFree(data);
        }
        return up;
    });
    if (!managed) {
        throw std::runtime_error("weston's X window manager did not start on " + xwaylandDisplay_ +
                                 "; its log:\n" + log() + weston_->errors());
    }
    syncPointer();
}

// Weston's X11 backend moves its pointer by the distance between two motion
// events and takes the pointer's true place only when it enters the output
// window; it may have missed that entry when the window was mapped under
// the pointer.  So the pointer leaves the output for a window of ours laid
// over it for a moment, and enters it again.
void WestonDesktop::syncPointer() {
    // A connection of its own to the Xvfb, where weston's output is an ordinary window;
    // connection_ leads to XWayland, which lies inside that output.
    Display* d = XOpenDisplay(screen_->display().c_str());
    if (!d) {
        throw std::runtime_error("cannot connect to " + screen_->display());
    }
    const Window root = DefaultRootWindow(d);
    // The output window must be on the screen first, as covering an unmapped window would give
    // weston neither a leave nor an enter event. Any viewable child of the root is taken for it.
    const bool mapped = waitUntil([&] {
        Window rootReturn = None, parent = None, *children = nullptr;
        unsigned count = 0;
        bool any = false;
        if (XQueryTree(d, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes{};
                any |= XGetWindowAttributes(d, children[i], &attributes) &&
                       attributes.map_state == IsViewable;
            }
            if (children) {
                XFree(children);
            }
        }
        return any;
    });
    if (mapped) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        // An InputOnly window takes the pointer but draws nothing, so the picture on the root
        // stays untouched. X demands depth 0 and border 0 for this class. It spans the whole
        // screen, so it catches the pointer wherever that is.
        const Window cover = XCreateWindow(d, root, 0, 0, unsigned(DisplayWidth(d, 0)),
                                           unsigned(DisplayHeight(d, 0)), 0, 0, InputOnly,
                                           CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(d, cover);
        // XSync returns once the server has mapped the cover and so moved the pointer into it.
        // Destroying the cover then puts the pointer back into the output.
        XSync(d, False);
        XDestroyWindow(d, cover);
        XSync(d, False);
    }
    // Closed before the throw below, so that the failing path does not leave the connection open.
    XCloseDisplay(d);
    if (!mapped) {
        throw std::runtime_error("weston shows no output window on " + screen_->display() +
                                 "; its log:\n" + log());
    }
}

// The order matters. Our connection closes while XWayland still runs, because Xlib ends the
// process when it finds its server gone. Weston then gets up to 10 seconds to finish, and the
// folder goes last, since weston's log and socket are in it. screen_ is declared first and so
// destroyed last, after the weston that draws on it.
WestonDesktop::~WestonDesktop() {
    connection_.reset();
    if (weston_ && !weston_->waitForExit(0)) {
        kill(weston_->pid(), SIGTERM);
        weston_->waitForExit(10);
    }
    weston_.reset();
    // The error code overload keeps remove_all from throwing out of a destructor when a file
    // cannot be removed.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

std::unique_ptr<Program> WestonDesktop::start(const std::string& path) {
    return std::make_unique<Program>(path, std::vector<std::string>{}, xwaylandDisplay_);
}

// Moves the pointer on one server and reads it back from another. The same x, y serve for both
// because the output sits at the Xvfb's origin. Over bare background child stays None, so the call
// waits its full time and returns false.
bool WestonDesktop::movePointerOnto(int x, int y) {
    screen_->movePointer(x, y);
    Display* d = connection_->display;
    return waitUntil([&] {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned state = 0;
        return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &windowX,
                             &windowY, &state) &&
               rootX == x && rootY == y && child != None;
    });
}

std::string WestonDesktop::log() const {
    return readFile(scratch_ + "/weston.log");
}

unsigned long WestonDesktop::findWindow(pid_t pid, double seconds) {
    Display* d = connection_->display;
    const Atom wmPid = XInternAtom(d, "_NET_WM_PID", False);
    // Tells whether w is the program's main window: class, process and visibility must all match.
    // The Xlib buffers are freed before the verdict, so no outcome leaks them.
    auto ours = [&](Window w) {
        XClassHint hint{};
        if (!XGetClassHint(d, w, &hint)) {
            return false;
        }
        bool named = std::strcmp(hint.res_name, "tumbalo") == 0 &&
                     std::strcmp(hint.res_class, "Tumbalo") == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool same = false;
        if (XGetWindowProperty(d, w, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            // Xlib hands out 32-bit properties as an array of unsigned long, which is 8 bytes wide
            // on 64-bit Linux, so the value is read as that and then narrowed.
            same = format == 32 && count == 1 &&
                   pid_t(*reinterpret_cast<const unsigned long*>(data)) == pid;
            XFree(data);
        }
        return named && same && viewable(w);
    };
    Window found = None;
    // The root's children are weston's frames; the clients lie inside them.
    auto search = [&](auto& self, Window parent, int depth) -> bool {
        Window rootReturn = None, parentReturn = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, parent, &rootReturn, &parentReturn, &children, &count)) {
            return false;
        }
        // Copied so that Xlib's array can be freed at once, before the recursion and the early
        // returns. No children gives an empty list.
        std::vector<Window> list(children, children + count);
        if (children) {
            XFree(children);
        }
        for (Window w : list) {
            if (ours(w)) {
                found = w;
                return true;
            }
            if (depth > 0 && self(self, w, depth - 1)) {
                return true;
            }
        }
        return false;
    };
    // Depth 1 looks at the root's children and at their children, no deeper. The lambda is passed
    // to itself because it cannot name itself. The wait's result is not needed: found is still
    // None, which is 0, if time runs out.
    waitUntil([&] { return search(search, DefaultRootWindow(d), 1); }, seconds);
    return found;
}

std::vector<Box> WestonDesktop::shape(unsigned long window, ShapeKind kind) {
    return shapeRectangles(connection_->display, window, kind);
}

// Translates the window's own 0, 0 to the root. The window's attributes would give its place
// within weston's frame instead.
std::array<int, 2> WestonDesktop::position(unsigned long window) {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(connection_->display, window, DefaultRootWindow(connection_->display), 0,
                          0, &x, &y, &child);
    return {x, y};
}

// IsViewable also requires every ancestor to be mapped, so a mapped client in an unmapped frame
// does not count. A window that is gone gives false.
bool WestonDesktop::viewable(unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(connection_->display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

} // namespace e2e
