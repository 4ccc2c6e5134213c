// The end-to-end rig's processes and its X connection (see Desktop.h).
//
// Children are started with fork and exec so that each can ask the kernel
// to kill it when the test process dies (PR_SET_PDEATHSIG): a crashed test
// leaves no server behind.  The rig's own X connection ignores protocol
// errors (a window may vanish between listing and reading it) and is
// closed before the server is killed.
#include "tests/e2e/Desktop.h"

#include "tests/e2e/SanitizerReports.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

#ifndef TUMBALO_OPENBOX_RC
#error "TUMBALO_OPENBOX_RC names the window manager's rc file"
#endif

namespace e2e {

namespace {

// Xlib's default handler prints the error and exits the process. Returning instead leaves each
// failed call to show in its own result, so the readers below turn a vanished window into an empty
// answer. Xlib ignores the value returned here.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Runs `argv` with `extraEnv` added; the child dies with the test process.
// `stdoutFd`/`stderrFd` become its standard output and error when >= 0;
// `keepFd` stays open across exec (for -displayfd).
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            int stdoutFd, int stderrFd, int keepFd = -1) {
    // The array is built before the fork and only borrows the strings, so `argv` must outlive the
    // call. The closing null is what tells execvp where the list ends.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("cannot fork: " + std::string(std::strerror(errno)));
    }
    if (pid == 0) {
        // The order matters: the death signal covers only a parent that dies after this call. If
        // the parent died between fork and here, the child already has another parent, which the
        // getppid check notices.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        for (const std::string& e : extraEnv) {
            // putenv keeps the pointer rather than a copy. That holds because the child has its
            // own copy of the strings until exec. A later entry replaces an earlier or inherited
            // one of the same name.
            putenv(const_cast<char*>(e.c_str()));
        }
        if (stdoutFd >= 0) {
            // dup2 leaves the new descriptor without close-on-exec, so standard output survives
            // the exec while the O_CLOEXEC original is closed by it.
            dup2(stdoutFd, STDOUT_FILENO);
        }
        if (stderrFd >= 0) {
            dup2(stderrFd, STDERR_FILENO);
        }
        if (keepFd >= 0) {
            // Clears close-on-exec in the child alone; the parent's descriptor keeps its flag.
            fcntl(keepFd, F_SETFD, 0);
        }
        execvp(args[0], args.data());
        // Reached only when execvp fails. The message goes to the redirected standard error, so
        // for a Program it turns up in errors(). _exit skips the exit handlers and stdio buffers
        // copied from the test process.
        std::fprintf(stderr, "e2e: cannot run %s: %s\n", args[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// Asks with SIGTERM, allows ten seconds, then kills. The guard keeps 0 and -1 away from kill,
// where they would mean a whole group of processes. Resetting `pid` to -1 makes a second call do
// nothing.
void stop(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    // A successful waitpid also reaps the child, so no zombie is left and the blocking wait below
    // is needed only after SIGKILL.
    bool ended = waitUntil([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 10);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// Reads a property of 32-bit items, at most 4096 of them. The result is nullopt when the property
// is absent or has another type or format, but an empty vector when it exists with no items, so
// callers check for both.
std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, Atom property,
                                                    Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) != Success ||
        !data) {
        return std::nullopt;
    }
    std::optional<std::vector<unsigned long>> out;
    // On a type mismatch XGetWindowProperty still returns Success, with the real type and no
    // items, so the type has to be compared here.
    if (format == 32 && actualType == type) {
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        out.emplace(values, values + count);
    }
    XFree(data);
    return out;
}

} // namespace

// A file that cannot be opened gives an empty list, the same as an empty file. A last line without
// a newline is still returned.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Polls about every 10 ms. The condition is tested before the clock, so it runs at least once even
// with zero seconds, and once more after the last sleep. A slow condition is not interrupted and
// can overrun the deadline.
bool waitUntil(const std::function<bool()>& condition, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

pid_t spawnQuietly(const std::vector<std::string>& argv,
                   const std::vector<std::string>& environment) {
    // If the open fails, the -1 makes spawn leave both outputs as inherited. The caller owns the
    // returned pid and ends it with stopChild.
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = spawn(argv, environment, null, null);
    close(null);
    return pid;
}

void stopChild(pid_t& pid) {
    stop(pid);
}

// ---- Program ---------------------------------------------------------------

Program::Program(const std::string& path, const std::vector<std::string>& arguments,
                 const std::string& display, const std::vector<std::string>& environment)
    : path_(path) {
    // Index 0 is the reading end and 1 the writing end. Close-on-exec keeps the reading ends out
    // of this child and of children started later.
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // DISPLAY comes first, so a DISPLAY entry in `environment` would override it when spawn
    // applies the list in order.
    std::vector<std::string> env{"DISPLAY=" + display};
    env.insert(env.end(), environment.begin(), environment.end());
    pid_ = spawn(argv, env, out[1], err[1]);
    // The parent must give up its writing ends, or reading would never reach end of file after the
    // program exits.
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
    // readPipes reads until nothing is left, which would block on a quiet but running program.
    // Only the reading ends change; the program's own writes still block as usual.
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
}

// Kills and reaps a program that is still running before the last read, so that everything it
// wrote is in `errText_` when the sanitizer check looks at it. With `exitCode_` set the pid is
// already reaped and may belong to another process, so it must not be signalled.
Program::~Program() {
    if (!exitCode_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    readPipes();
    failOnSanitizerReport(path_, errText_);
    close(out_);
    close(err_);
}

// Moves whatever is waiting in the pipes to the end of the two texts, without blocking. Both end
// of file (0) and nothing to read yet (-1) stop the inner loop, and a later call picks up from
// there. A chunk may end in the middle of a line.
void Program::readPipes() {
    char buffer[4096];
    for (auto [fd, text] : {std::pair{out_, &outText_}, std::pair{err_, &errText_}}) {
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            text->append(buffer, std::size_t(n));
        }
    }
}

// Gives the exit code, or nullopt if the program is still running at the deadline. Death by signal
// is reported the way a shell does, as 128 plus the signal: SIGSEGV, 11, gives 139.
std::optional<int> Program::waitForExit(double seconds) {
    waitUntil(
        [&] {
            // A process can be reaped only once, so the stored code answers later calls; another
            // waitpid would fail and the wait would run to its deadline.
            if (exitCode_) {
                return true;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The raw status is kept because the code alone cannot tell an exit with 139 from
                // a death by signal 11.
                waitStatus_ = status;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            return exitCode_.has_value();
        },
        seconds);
    readPipes();
    return exitCode_;
}

// Splits all output since the start again on every call and returns finished lines only. With
// "one\ntwo" collected, the result is just "one"; "two" appears once its newline has arrived.
std::vector<std::string> Program::lines() {
    readPipes();
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = outText_.find('\n', start)) != std::string::npos;
         start = end + 1) {
        out.push_back(outText_.substr(start, end - start));
    }
    return out;
}

// Compares whole lines, not parts of them. Lines printed before the call count too, so a line that
// has already appeared once satisfies a second wait immediately.
bool Program::waitForLine(const std::string& line, double seconds) {
    return waitUntil(
        [&] {
            for (const std::string& l : lines()) {
                if (l == line) {
                    return true;
                }
            }
            return false;
        },
        seconds);
}

std::string Program::errors() {
    readPipes();
    return errText_;
}

// ---- Desktop ---------------------------------------------------------------

struct Desktop::Connection {
    // The struct has no destructor that closes this. Whoever drops the Connection has to call
    // XCloseDisplay first.
    Display* display = nullptr;
    Window root = None;

    // False means the atom is created if the server does not know it yet, so a property can be
    // waited for before any client has used its name.
    Atom atom(const char* name) const { return XInternAtom(display, name, False); }

    // A request about `window` to the window manager, as a pager sends it.
    void sendToRoot(unsigned long window, const char* message,
                    std::initializer_list<long> data) const {
        // Zeroed, so the items the caller leaves out are sent as 0. A client message carries five
        // longs, so `data` may hold at most five values.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(message);
        event.xclient.format = 32;
        int i = 0;
        for (long value : data)
            event.xclient.data.l[i++] = value;
        // `window` is only the subject of the message. It goes to the root with the substructure
        // masks because that is where a window manager listens.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        // Waits until the server has handled the request, not until the window manager has acted
        // on it, so tests still have to poll for the effect.
        XSync(display, False);
    }
};

Desktop::Desktop(bool withWindowManager) : Desktop(withWindowManager, "1280x1024x24") {}

// An empty `windowManagerConfig` selects the rc file built in as TUMBALO_OPENBOX_RC. The steps
// depend on each other: the window manager needs the scratch folder as its home and the display
// name that startServer finds out.
Desktop::Desktop(bool withWindowManager, const std::string& screen,
                 const std::vector<std::string>& serverArguments,
                 const std::string& windowManagerConfig)
    : windowManagerConfig_(windowManagerConfig.empty() ? TUMBALO_OPENBOX_RC : windowManagerConfig) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tumbalo-e2e-XXXXXX";
    if (!mkdtemp(pattern)) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    scratch_ = pattern;
    try {
        startServer(screen, serverArguments);
        if (withWindowManager) {
            launchWindowManager();
            awaitWindowManager();
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the children have to be
        // stopped here. A pid that was never set is skipped by stop.
        stop(windowManager_);
        stop(server_);
        throw;
    }
}

Desktop::~Desktop() {
    if (connection_ && connection_->display) {
        XCloseDisplay(connection_->display);
    }
    // After killServer the connection is already gone and `server_` is -1, so those steps fall
    // through. The scratch folder goes last because the window manager uses it as its home until
    // it ends.
    stop(windowManager_);
    stop(server_);
    // The error_code form reports failure without throwing; an exception leaving a destructor
    // would end the test process.
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

// Lets Xvfb choose a free display number itself and report it through a pipe, so several rigs can
// run side by side without agreeing on numbers.
void Desktop::startServer(const std::string& screen, const std::vector<std::string>& arguments) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    // The child has the same descriptor numbers as the parent after fork, so the pipe's number can
    // be passed as text. spawn keeps that end open across exec.
    std::vector<std::string> command{"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    server_ = spawn(command, {}, -1, -1, ready[1]);
    // With our writing end closed, a server that dies makes the read below return 0 instead of
    // leaving the pipe silent.
    close(ready[1]);
    // The server writes its display number when it is ready for clients.
    std::string number;
    bool done = waitUntil(
        [&] {
            // Each round takes at most one byte, and the zero timeout keeps the read from
            // blocking. For "99\n" two rounds collect the digits and the third ends the wait,
            // giving the display name ":99".
            pollfd p{ready[0], POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) {
                // With nothing to read, a server that has already exited ends the wait. `number`
                // is then empty, which is reported as a failed start.
                return waitpid(server_, nullptr, WNOHANG) == server_;
            }
            char c = 0;
            ssize_t n = read(ready[0], &c, 1);
            if (n <= 0 || c == '\n') {
                return true;
            }
            number.push_back(c);
            return false;
        },
        DefaultDeadline);
    close(ready[0]);
    // A deadline that passes after some digits but before the newline also counts as failure,
    // since the number may be incomplete.
    if (!done || number.empty()) {
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    displayName_ = ":" + number;
    connection_ = std::make_unique<Connection>();
    connection_->display = XOpenDisplay(displayName_.c_str());
    if (!connection_->display) {
        throw std::runtime_error("cannot connect to the test server " + displayName_);
    }
    // The handler belongs to the whole process, not to this connection, so it also covers any
    // other Xlib connection the test process opens.
    XSetErrorHandler(ignoreErrors);
    connection_->root = DefaultRootWindow(connection_->display);
}

void Desktop::launchWindowManager() {
    // Every folder openbox would search for settings or write to is the scratch folder, so the
    // account running the tests does not influence the result.
    std::vector<std::string> env{
        "DISPLAY=" + displayName_,    "HOME=" + scratch_,          "XDG_CONFIG_HOME=" + scratch_,
        "XDG_CACHE_HOME=" + scratch_, "XDG_DATA_HOME=" + scratch_, "XDG_CONFIG_DIRS=" + scratch_,
    };
    windowManager_ =
        spawn({"openbox", "--sm-disable", "--config-file", windowManagerConfig_}, env, -1, -1);
}

// Waits in two stages: first for the window manager to announce itself, then for it to really
// manage a window. Tests that ran after the first stage alone could lose their first window.
void Desktop::awaitWindowManager() {
    Display* d = connection_->display;
    Atom check = connection_->atom("_NET_SUPPORTING_WM_CHECK");
    bool up = waitUntil([&] {
        auto onRoot = cardinals(d, connection_->root, check, XA_WINDOW);
        if (!onRoot || onRoot->empty()) {
            return false;
        }
        // The root names a check window, and that window must name itself in the same property. A
        // value left on the root by a window manager that is gone fails this test because its
        // window no longer exists.
        auto onChild = cardinals(d, Window((*onRoot)[0]), check, XA_WINDOW);
        return onChild && !onChild->empty() && (*onChild)[0] == (*onRoot)[0];
    });
    if (!up) {
        throw std::runtime_error("openbox did not start on " + displayName_ +
                                 " (is the openbox package installed?)");
    }
    // Announced is not yet ready: a window mapped while openbox still sets
    // itself up can go unmanaged.  Map a window of our own, again now and
    // then, until openbox lists it as a client.
    Atom clientList = connection_->atom("_NET_CLIENT_LIST");
    Window trial = XCreateSimpleWindow(d, connection_->root, 0, 0, 10, 10, 0, 0, 0);
    // A missing client list counts as not containing the trial window, so `listed(false)` also
    // holds when there is no list at all.
    auto listed = [&](bool wanted) {
        auto list = cardinals(d, connection_->root, clientList, XA_WINDOW);
        bool in = list && std::find(list->begin(), list->end(), trial) != list->end();
        return in == wanted;
    };
    auto managed = waitUntil([&] {
        // Mapping a window that is already mapped does nothing, so it is unmapped first to produce
        // a fresh map request in each round. A round then gives openbox half a second to list it.
        XUnmapWindow(d, trial);
        XMapWindow(d, trial);
        XSync(d, False);
        return waitUntil([&] { return listed(true); }, 0.5);
    });
    XDestroyWindow(d, trial);
    XSync(d, False);
    // Also waits for the trial window to leave the list, so that a test does not find it among the
    // clients.
    if (!managed || !waitUntil([&] { return listed(false); })) {
        throw std::runtime_error("openbox on " + displayName_ + " does not manage windows");
    }
}

std::unique_ptr<Program> Desktop::start(const std::string& path,
                                        const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment) {
    return std::make_unique<Program>(path, arguments, displayName_, environment);
}

void Desktop::killServer() {
    // The rig's own connection goes first, while the server still answers
    // the goodbye: closing it afterwards would talk to a dead server.  The
    // programs under test keep theirs and lose them as in a crash.
    if (connection_ && connection_->display) {
        XCloseDisplay(connection_->display);
    }
    // From here on `connection_` is null, and the methods that talk to the server must not be
    // called any more.
    connection_.reset();
    if (server_ > 0) {
        // SIGKILL gives the server no chance to shut down in order, which is what makes this look
        // like a crash to its clients. Setting the pid to -1 afterwards keeps the destructor from
        // stopping it again.
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
        server_ = -1;
    }
}

unsigned long Desktop::findWindow(pid_t pid, double seconds) {
    return findWindowOfClass(pid, "tumbalo", "Tumbalo", seconds);
}

// Waits for a window that has the given instance and class names, carries the process id and is
// viewable. It returns None, which is 0, at the deadline rather than throwing, so callers have to
// check.
unsigned long Desktop::findWindowOfClass(pid_t pid, const std::string& name,
                                         const std::string& className, double seconds) {
    Display* d = connection_->display;
    Atom clientList = connection_->atom("_NET_CLIENT_LIST");
    Atom wmPid = connection_->atom("_NET_WM_PID");
    Window found = None;
    auto matches = [&](Window w) {
        XClassHint hint{};
        if (!XGetClassHint(d, w, &hint)) {
            return false;
        }
        bool ours =
            hint.res_name && hint.res_class && hint.res_name == name && hint.res_class == className;
        // The strings belong to the caller and are freed only now, after `ours` has compared their
        // contents.
        XFree(hint.res_name);
        XFree(hint.res_class);
        auto p = cardinals(d, w, wmPid, XA_CARDINAL);
        return ours && p && !p->empty() && pid_t((*p)[0]) == pid;
    };
    waitUntil(
        [&] {
            std::vector<Window> candidates;
            // A window manager puts client windows inside its frames, so the root's children would
            // be frames and the client list is used instead. Without one, the programs' top-level
            // windows are themselves children of the root.
            if (windowManager_ > 0) {
                if (auto list = cardinals(d, connection_->root, clientList, XA_WINDOW)) {
                    candidates.assign(list->begin(), list->end());
                }
            } else {
                Window rootReturn, parent, *children = nullptr;
                unsigned count = 0;
                if (XQueryTree(d, connection_->root, &rootReturn, &parent, &children, &count)) {
                    candidates.assign(children, children + count);
                    XFree(children);
                }
            }
            for (Window w : candidates) {
                if (matches(w) && viewable(w)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        seconds);
    return found;
}

// Looks for a viewable window of the process other than `except`. The loop does not stop at the
// first match, so the last one in the list wins. The result is 0 if none shows up in time.
unsigned long Desktop::findOtherWindow(pid_t pid, unsigned long except, double seconds) {
    unsigned long found = 0;
    waitUntil(
        [&] {
            for (unsigned long w : windowsOf(pid))
                if (w != except && viewable(w))
                    found = w;
            return found != 0;
        },
        seconds);
    return found;
}

std::vector<Box> Desktop::shape(unsigned long window, ShapeKind kind) {
    return shapeRectangles(connection_->display, window, kind);
}

// The rectangles are relative to the window's own origin. A window whose shape was never set
// yields its full extent, not an empty list; an empty list means an empty region or a failed
// request.
std::vector<Box> shapeRectangles(Display* display, unsigned long window, ShapeKind kind) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(
        display, window, kind == ShapeKind::Bounding ? ShapeBounding : ShapeInput, &count,
        &ordering);
    std::vector<Box> out;
    for (int i = 0; i < count; ++i) {
        out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
    }
    if (rects) {
        XFree(rects);
    }
    return out;
}

// Reads from the root, so the result is what the screen shows, including frames and overlapping
// windows. Pixels come row by row as 0xRRGGBB, with (x, y) at index y * width + x. An area
// reaching off the screen makes the request fail and gives an empty list.
std::vector<std::uint32_t> Desktop::pixels(const Box& area) {
    Display* d = connection_->display;
    XImage* image = XGetImage(d, connection_->root, area.x, area.y, unsigned(area.width),
                              unsigned(area.height), AllPlanes, ZPixmap);
    std::vector<std::uint32_t> out;
    if (!image) {
        return out;
    }
    // Moves a channel down to bit 0 whatever the visual's layout. For pixel 0x123456 and mask
    // 0x00ff00, the masked 0x3400 is shifted by 8 to 0x34.
    auto channel = [](unsigned long p, unsigned long mask) {
        return std::uint32_t((p & mask) >> std::countr_zero(mask)) & 0xff;
    };
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            out.push_back(channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                          channel(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return out;
}

std::uint32_t Desktop::pixel(int x, int y) {
    auto one = pixels({x, y, 1, 1});
    // The top byte is never set by pixels(), so this value marks a failed read and cannot be
    // mistaken for black.
    return one.empty() ? 0xff000000u : one[0];
}

// Asks for the cursor the server is displaying now, wherever the pointer is. An unnamed cursor and
// a failed request both give an empty string. The name is copied because freeing the image frees
// it too.
std::string Desktop::cursorName() {
    XFixesCursorImage* image = XFixesGetCursorImage(connection_->display);
    if (!image) {
        return {};
    }
    std::string name = image->name ? image->name : "";
    XFree(image);
    return name;
}

// The property's type is an atom of the same name, hence `state` twice. The first item is 0 for
// withdrawn, 1 for normal and 3 for iconic; nullopt means that no window manager has set it.
std::optional<long> Desktop::wmState(unsigned long window) {
    Atom state = connection_->atom("WM_STATE");
    auto values = cardinals(connection_->display, window, state, state);
    if (!values || values->empty()) {
        return std::nullopt;
    }
    return long((*values)[0]);
}

std::vector<std::string> Desktop::netWmState(unsigned long window) {
    std::vector<std::string> out;
    auto atoms =
        cardinals(connection_->display, window, connection_->atom("_NET_WM_STATE"), XA_ATOM);
    for (unsigned long a : atoms.value_or(std::vector<unsigned long>{})) {
        if (char* name = XGetAtomName(connection_->display, a)) {
            out.emplace_back(name);
            XFree(name);
        }
    }
    return out;
}

// The order is left, right, top, bottom, as the window manager publishes it, which differs from
// the usual clockwise order.
std::optional<std::array<long, 4>> Desktop::frameExtents(unsigned long window) {
    auto values = cardinals(connection_->display, window, connection_->atom("_NET_FRAME_EXTENTS"),
                            XA_CARDINAL);
    if (!values || values->size() != 4) {
        return std::nullopt;
    }
    return std::array<long, 4>{long((*values)[0]), long((*values)[1]), long((*values)[2]),
                               long((*values)[3])};
}

// Translates the window's own origin to the root. Its plain geometry would be relative to the
// parent, which is a frame once the window is managed.
std::array<int, 2> Desktop::position(unsigned long window) {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(connection_->display, window, connection_->root, 0, 0, &x, &y, &child);
    return {x, y};
}

// Finds the title bar from the frame's extents and marks the columns in which something is drawn
// on it. An empty TitleBar is returned when there is no usable frame or its pixels cannot be read.
Desktop::TitleBar Desktop::titleBar(unsigned long window) {
    const auto frame = frameExtents(window);
    // One pixel is trimmed at the top and one at the bottom, so a top edge below 3 would leave no
    // row to look at.
    if (!frame || (*frame)[2] < 3) {
        return {};
    }
    const auto [left, right, top, bottom] = *frame;
    const auto origin = position(window);
    const auto inner = size(window);
    TitleBar bar;
    // Example: a client origin of (101, 120), extents 1, 1 and 20 for left, right and top, and an
    // inner width of 300 give x 101, y 101, width 300 and height 18.
    bar.place = {origin[0] - int(left) + 1, origin[1] - int(top) + 1,
                 inner[0] + int(left + right) - 2, int(top) - 2};
    const std::vector<std::uint32_t> shown = pixels(bar.place);
    if (bar.place.width <= 0 || shown.size() != std::size_t(bar.place.width * bar.place.height)) {
        return {};
    }
    bar.ink.assign(std::size_t(bar.place.width), false);
    for (int y = 0; y < bar.place.height; ++y) {
        const auto row = shown.begin() + std::ptrdiff_t(y * bar.place.width);
        // The commonest colour is found for each row separately, so a background that shades from
        // top to bottom is not taken for ink. In a row A A B A the background is A and column 2 is
        // marked. A mark from one row is never cleared by another.
        std::map<std::uint32_t, int> counts;
        for (int x = 0; x < bar.place.width; ++x) {
            ++counts[row[x]];
        }
        const std::uint32_t background =
            std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        for (int x = 0; x < bar.place.width; ++x) {
            if (row[x] != background) {
                bar.ink[std::size_t(x)] = true;
            }
        }
    }
    return bar;
}

// The size without frame or border; {0, 0} means the window could not be read.
std::array<int, 2> Desktop::size(unsigned long window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(connection_->display, window, &attributes)) {
        return {0, 0};
    }
    return {attributes.width, attributes.height};
}

// IsViewable requires the window and all its ancestors to be mapped, so a mapped client inside an
// unmapped frame does not count.
bool Desktop::viewable(unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(connection_->display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Takes one look without waiting, and includes windows that are not viewable. Windows that do not
// carry the process id property are left out.
std::vector<unsigned long> Desktop::windowsOf(pid_t pid) {
    Display* d = connection_->display;
    std::vector<unsigned long> out;
    std::vector<unsigned long> list;
    if (windowManager_ > 0) {
        if (const auto managed =
                cardinals(d, connection_->root, connection_->atom("_NET_CLIENT_LIST"), XA_WINDOW))
            list = *managed;
    } else {
        Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, connection_->root, &rootReturn, &parent, &children, &count)) {
            list.assign(children, children + count);
            XFree(children);
        }
    }
    for (unsigned long w : list) {
        auto p = cardinals(d, Window(w), connection_->atom("_NET_WM_PID"), XA_CARDINAL);
        if (p && !p->empty() && pid_t((*p)[0]) == pid) {
            out.push_back(w);
        }
    }
    return out;
}

namespace {

// Reads a whole property of any type in the given item format.
template <class Out>
std::optional<Out> anyProperty(Display* d, Window window, Atom property, int wantedFormat,
                               std::string* typeName) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // AnyPropertyType accepts whatever type is stored, and a type of None then means the property
    // does not exist. The length counts 32-bit units, so up to 4 MiB are read.
    if (XGetWindowProperty(d, window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) != Success ||
        type == None) {
        if (data) {
            XFree(data);
        }
        return std::nullopt;
    }
    std::optional<Out> out;
    if (format == wantedFormat) {
        if constexpr (std::is_same_v<Out, std::string>) {
            // Built with an explicit length, so zero bytes inside the value survive, as in
            // properties that hold several strings.
            out.emplace(reinterpret_cast<const char*>(data), count);
        } else {
            // Xlib hands 32-bit items out in longs, sign-extended.
            const long* values = reinterpret_cast<const long*>(data);
            // Created before the loop so that a property without items gives an empty vector and
            // not nullopt.
            out.emplace();
            for (unsigned long i = 0; i < count; ++i) {
                // On a 64-bit system an item 0xFFFFFFFF arrives as -1; the mask turns it back into
                // 4294967295.
                out->push_back(static_cast<unsigned long>(values[i]) & 0xFFFFFFFFul);
            }
        }
    }
    // The type is reported even if the format was not the wanted one and the result is nullopt.
    // For a missing property `typeName` is left untouched.
    if (typeName) {
        char* name = XGetAtomName(d, type);
        *typeName = name ? name : "";
        if (name) {
            XFree(name);
        }
    }
    if (data) {
        XFree(data);
    }
    return out;
}

} // namespace

std::optional<std::string> Desktop::textProperty(unsigned long window, const std::string& name,
                                                 std::string* typeName) {
    return anyProperty<std::string>(connection_->display, window, connection_->atom(name.c_str()),
                                    8, typeName);
}

std::optional<std::vector<unsigned long>>
Desktop::longProperty(unsigned long window, const std::string& name, std::string* typeName) {
    return anyProperty<std::vector<unsigned long>>(connection_->display, window,
                                                   connection_->atom(name.c_str()), 32, typeName);
}

// The server's own answer, which need not be a window: it can also be None (0) or PointerRoot (1).
unsigned long Desktop::focus() {
    Window focused = None;
    int revert = 0;
    XGetInputFocus(connection_->display, &focused, &revert);
    return focused;
}

// What the window manager announces, which can differ for a while from the server's input focus.
// The result is 0 when nothing is announced.
unsigned long Desktop::activeWindow() {
    const auto active = cardinals(connection_->display, connection_->root,
                                  connection_->atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return active && !active->empty() ? (*active)[0] : 0;
}

// Sets the focus directly, without asking the window manager. The window must be viewable, or the
// server refuses and the error handler swallows it, leaving the focus where it was.
void Desktop::setFocus(unsigned long window) {
    XSetInputFocus(connection_->display, window, RevertToNone, CurrentTime);
    XSync(connection_->display, False);
}

void Desktop::activate(unsigned long window) {
    // Source 2: from a pager or taskbar, the user's wish.
    connection_->sendToRoot(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
}

void Desktop::iconify(unsigned long window) {
    // As XIconifyWindow asks it, and the title bar's minimise button does.
    connection_->sendToRoot(window, "WM_CHANGE_STATE", {IconicState});
}

// The message holds the action (1 adds, 0 removes), two states and the source. Sending both
// directions together lets the window manager treat them as one change.
void Desktop::setMaximized(unsigned long window, bool maximized) {
    // Source 2: the user's wish, as a pager or a key binding sends it.
    connection_->sendToRoot(window, "_NET_WM_STATE",
                            {maximized ? 1 : 0,
                             long(connection_->atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                             long(connection_->atom("_NET_WM_STATE_MAXIMIZED_HORZ")), 2});
}

// For a managed window the server passes this on to the window manager as a request, so the move
// may come later or end elsewhere.
void Desktop::moveWindow(unsigned long window, int x, int y) {
    XMoveWindow(connection_->display, window, x, y);
    XSync(connection_->display, False);
}

// Replaces the whole resource text. Xlib reads it when a program connects, so it should be set
// before the program starts.
void Desktop::setResources(const std::string& text) {
    XChangeProperty(connection_->display, connection_->root, XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    int(text.size()));
    XSync(connection_->display, False);
}

void Desktop::movePointer(int x, int y) {
    // Screen -1 means the one the pointer is on, and the coordinates are absolute. The last
    // argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so there is none.
    XTestFakeMotionEvent(connection_->display, -1, x, y, CurrentTime);
    XSync(connection_->display, False);
}

// A window manager that grabs clicks synchronously (openbox does, to raise
// and focus on click) freezes the pointer until it lets the press through;
// fake events sent meanwhile queue behind it.  So each press and release
// waits until the server has the button in the new state, as a hand would.
void Desktop::press(int button) {
    XTestFakeButtonEvent(connection_->display, unsigned(button), True, CurrentTime);
    XSync(connection_->display, False);
    waitForButton(button, true);
}

void Desktop::release(int button) {
    XTestFakeButtonEvent(connection_->display, unsigned(button), False, CurrentTime);
    XSync(connection_->display, False);
    waitForButton(button, false);
}

void Desktop::waitForButton(int button, bool down) {
    // The pointer state has bits for buttons 1 to 5 only, so there is nothing to wait for with
    // others.
    if (button < 1 || button > 5) {
        return;
    }
    // The button masks are consecutive bits: for button 3, 256 shifted by 2 is 1024, which is
    // Button3Mask.
    const unsigned mask = Button1Mask << (button - 1);
    waitUntil([&] {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned state = 0;
        XQueryPointer(connection_->display, DefaultRootWindow(connection_->display), &root, &child,
                      &rootX, &rootY, &x, &y, &state);
        return ((state & mask) != 0) == down;
    });
}

void Desktop::click(int button) {
    press(button);
    release(button);
}

// Releases the button and waits until the dragging client has let go of the pointer. It returns
// false if the pointer is still grabbed at the deadline.
bool Desktop::endDrag(int button) {
    release(button);
    // A grab of our own succeeds only once no other client holds the
    // pointer; it is let go at once.
    Display* d = connection_->display;
    return waitUntil([&] {
        const int result = XGrabPointer(d, connection_->root, False, 0, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime);
        if (result == GrabSuccess) {
            XUngrabPointer(d, CurrentTime);
        }
        // The ungrab is only buffered until this point. Without the sync our own grab could still
        // be in force when the caller goes on.
        XSync(d, False);
        return result == GrabSuccess;
    });
}

namespace {

// Keycode 0 is never a real key, so it can stand for failure. Only the key is looked up, not the
// shift level: "A" gives the same key as "a", and Shift has to be held separately.
KeyCode keyCode(Display* d, const std::string& keysymName) {
    KeySym symbol = XStringToKeysym(keysymName.c_str());
    KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(d, symbol);
    if (code == 0) {
        throw std::runtime_error("no key for " + keysymName);
    }
    return code;
}

} // namespace

// Sends no modifiers of its own. A chord is built around it: keyDown("Control_L"), key("a"),
// keyUp("Control_L").
void Desktop::key(const std::string& keysymName) {
    Display* d = connection_->display;
    KeyCode code = keyCode(d, keysymName);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
}

// The key stays down for the whole server until keyUp is called with the same name, and affects
// everything typed meanwhile.
void Desktop::keyDown(const std::string& keysymName) {
    XTestFakeKeyEvent(connection_->display, keyCode(connection_->display, keysymName), True,
                      CurrentTime);
    XSync(connection_->display, False);
}

void Desktop::keyUp(const std::string& keysymName) {
    XTestFakeKeyEvent(connection_->display, keyCode(connection_->display, keysymName), False,
                      CurrentTime);
    XSync(connection_->display, False);
}

// Here the time comes before the source, the reverse of _NET_ACTIVE_WINDOW. This is a request, so
// the program may still ask the user or stay open.
void Desktop::requestClose(unsigned long window) {
    // Source 2: from a pager or taskbar, the user's wish.
    connection_->sendToRoot(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

// Removes the window at the server at once, without asking the window manager or the program,
// which learns of it only afterwards.
void Desktop::destroyWindow(unsigned long window) {
    XDestroyWindow(connection_->display, window);
    XSync(connection_->display, False);
}

// One desktop shared by all callers, started on the first call and stopped when the process exits
// normally. If starting it throws, the next call tries again. State left behind by one test is
// seen by the next.
Desktop& desktop() {
    static std::unique_ptr<Desktop> instance = std::make_unique<Desktop>();
    return *instance;
}

} // namespace e2e
