// The benchmarks' measuring tool: runs the die, the floor and the reference
// programs on a private X server with openbox and prints one Markdown table.
//
// How it works.  The desktop (a private Xvfb and openbox) comes from the
// end-to-end rig.  The tool keeps a connection of its own that watches the
// root for new windows (SubstructureNotify); a window whose creating client
// is the started process (X-Resource tells the client's pid) gets a Damage,
// and the first DamageNotify is the program's first frame.  For the die,
// each damage is followed by a readback (XGetImage) of the pip slots, whose
// places come from the die window's layout and whose pixels come from the
// pip picture: a slot shows a pip when every pixel the pip paints (all but
// its key colour) is there.  Resident memory and CPU come from /proc.
//
// A run of the first figures ("a round") starts every program in turn
// (the order rotated from round to round), takes each one's start-up and,
// one second after its start, its memory; then, with all of them up and
// nothing else happening, their CPU time and context switches over the idle
// period.  The reveal latency and the held key run afterwards, on the die
// alone, with input through XTest.  Lower is better for every figure.
//
// Round trips: a counting proxy (TripCounter) listens on an abstract Unix
// socket of a display number of its own and relays every connection to the
// benchmark's server.  A round trip is a reply, an error or the connection
// set-up coming back after the client has sent something since the last
// one: replies the client collects together count once, as it waits once.
// Each program starts through it a few times, apart from the timed rounds
// (the relay costs time), and the trips counted before its first frame's
// damage are its figure.  Through the proxy the server sees the proxy as the
// client, so the program's windows are told by the resource ids its
// connection set-up gave it.
//
// The About dialog: the die is started alone, its About button clicked
// through XTest, and every window the process makes gets a Damage; the
// opening lasts from the click to the dialog's last damage before a quiet
// spell.  Enter closes it again; the first opening of each start and the
// later ones are figures of their own.  Beside them, the window manager's
// own share: a plain window of the dialog's size and kind, mapped by the
// tool, from its map request to the server's fill of its background.
//
// With an accessibility bus: a session bus of the tool's own (dbus-daemon)
// and at-spi2-core's launcher on it, which starts the accessibility bus and
// announces it on the root window; then the die is started as in the
// rounds, alone, for its start-up, its memory once it has loaded its
// accessibility module, and its idle CPU.  These rows come last, after the
// launcher is stopped nothing of it is left for the others.
//
// The readback sees what the server holds when it gets to the request: a
// face the die draws and blanks again straight away (a held key's next roll
// can fall due together with the reveal) is gone by then.  The held-key rows
// therefore also count the blank spells that last two reveal periods.
#include "tests/e2e/Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <png.h>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

Clock::time_point later(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---- What the die shows ------------------------------------------------------

struct Slot {
    std::string name;
    int x = 0;
    int y = 0;
};

// The pip picture: its pixels as 0xRRGGBB; the key colour is its lower-left
// pixel, which the die leaves out when it draws the pip.
struct Pip {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t key() const { return pixels[std::size_t((height - 1) * width)]; }
};

Pip readPip(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read the pip picture " + path + ": " + image.message);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot decode the pip picture " + path + ": " + image.message);
    Pip pip{int(image.width), int(image.height), {}};
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        pip.pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 |
                             rgb[i + 2]);
    return pip;
}

// The pictures of the layout whose Picture is the pip picture, with their
// places in the window.
std::vector<Slot> readSlots(const std::string& path, const std::string& pipName) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the die window's layout " + path);
    struct Object {
        Slot slot;
        bool pip = false;
    };
    std::vector<Object> open;
    std::vector<Slot> slots;
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line.starts_with("object ")) {
            open.push_back({{line.substr(7, line.find(':') - 7), 0, 0}, false});
        } else if (line == "end" && !open.empty()) {
            if (open.back().pip)
                slots.push_back(open.back().slot);
            open.pop_back();
        } else if (!open.empty() && line.find(" = ") != std::string::npos) {
            const std::string key = line.substr(0, line.find(" = "));
            const std::string value = line.substr(line.find(" = ") + 3);
            if (key == "Left")
                open.back().slot.x = std::stoi(value);
            else if (key == "Top")
                open.back().slot.y = std::stoi(value);
            else if (key == "Picture")
                open.back().pip = value == "<" + pipName + ">";
        }
    }
    if (slots.empty())
        throw std::runtime_error("the layout " + path + " has no picture of " + pipName);
    return slots;
}

// The middle of the object `name` of the layout at `path`, in client pixels.
std::pair<int, int> readMiddle(const std::string& path, const std::string& name) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the die window's layout " + path);
    bool inside = false;
    int left = -1, top = -1, width = -1, height = -1;
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line.starts_with("object "))
            inside = line.substr(7, line.find(':') - 7) == name;
        else if (inside && line.find(" = ") != std::string::npos) {
            const std::string key = line.substr(0, line.find(" = "));
            const std::string value = line.substr(line.find(" = ") + 3);
            int* field = key == "Left"     ? &left
                         : key == "Top"    ? &top
                         : key == "Width"  ? &width
                         : key == "Height" ? &height
                                           : nullptr;
            if (field)
                *field = std::stoi(value);
        }
    }
    if (left < 0 || top < 0 || width <= 0 || height <= 0)
        throw std::runtime_error("the layout " + path + " has no place for " + name);
    return {left + width / 2, top + height / 2};
}

// One readback of the die window's pip slots.
struct Look {
    int shown = 0;   // slots showing the whole pip
    int partial = 0; // slots showing more than half of it: a frame half drawn
    bool blank() const { return shown == 0 && partial == 0; }
};

class DieReader {
public:
    DieReader(std::vector<Slot> slots, Pip pip) : slots_(std::move(slots)), pip_(std::move(pip)) {
        left_ = top_ = 1 << 30;
        for (const Slot& s : slots_) {
            left_ = std::min(left_, s.x);
            top_ = std::min(top_, s.y);
            right_ = std::max(right_, s.x + pip_.width);
            bottom_ = std::max(bottom_, s.y + pip_.height);
        }
    }

    // No value when the window cannot be read (gone, or not viewable).
    std::optional<Look> look(Display* display, Window window) const {
        XImage* image = XGetImage(display, window, left_, top_, unsigned(right_ - left_),
                                  unsigned(bottom_ - top_), AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        Look look;
        const std::uint32_t key = pip_.key();
        for (const Slot& s : slots_) {
            int painted = 0, matching = 0;
            for (int y = 0; y < pip_.height; ++y)
                for (int x = 0; x < pip_.width; ++x) {
                    const std::uint32_t want = pip_.pixels[std::size_t(y * pip_.width + x)];
                    if (want == key)
                        continue;
                    ++painted;
                    const unsigned long seen =
                        XGetPixel(image, s.x - left_ + x, s.y - top_ + y) & 0xFFFFFF;
                    matching += seen == want;
                }
            if (matching == painted)
                ++look.shown;
            else if (2 * matching > painted)
                ++look.partial;
        }
        XDestroyImage(image);
        return look;
    }

private:
    std::vector<Slot> slots_;
    Pip pip_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// ---- /proc ---------------------------------------------------------------------

std::string readText(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path + " (has the program ended?)");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after "name:" in a /proc status-like text.
long field(const std::string& text, const std::string& name, const std::string& path) {
    const auto at = text.find("\n" + name + ":");
    if (at == std::string::npos && !text.starts_with(name + ":"))
        throw std::runtime_error(path + " has no " + name);
    const auto start = at == std::string::npos ? 0 : at + 1;
    return std::stol(text.substr(text.find(':', start) + 1));
}

struct Memory {
    double peakRssMb = 0; // VmHWM
    double pssMb = 0;
};

Memory memoryOf(pid_t pid) {
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    const std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    return {double(field(readText(status), "VmHWM", status)) / 1024,
            double(field(readText(rollup), "Pss", rollup)) / 1024};
}

struct Cpu {
    double ms = 0;      // utime + stime
    double exactMs = 0; // time on the CPU as the scheduler counts it
    long switches = 0;  // voluntary + involuntary, over all threads
};

Cpu cpuOf(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    const std::string stat = readText(base + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() < 13)
        throw std::runtime_error(base + "/stat is too short");
    Cpu cpu;
    cpu.ms = double(std::stol(f[11]) + std::stol(f[12])) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const auto& task : std::filesystem::directory_iterator(base + "/task")) {
        const std::string path = task.path().string() + "/status";
        const std::string text = readText(path);
        cpu.switches += field(text, "voluntary_ctxt_switches", path) +
                        field(text, "nonvoluntary_ctxt_switches", path);
        std::istringstream sched(readText(task.path().string() + "/schedstat"));
        double ns = 0;
        sched >> ns;
        cpu.exactMs += ns / 1e6;
    }
    return cpu;
}

Cpu operator-(const Cpu& a, const Cpu& b) {
    return {a.ms - b.ms, a.exactMs - b.exactMs, a.switches - b.switches};
}

// ---- The X connection that watches ---------------------------------------------

class Watcher {
public:
    explicit Watcher(const std::string& name) {
        display_ = XOpenDisplay(name.c_str());
        if (!display_)
            throw std::runtime_error("cannot connect to the benchmark's server " + name);
        int error = 0, major = 0, minor = 0, opcode = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error))
            throw std::runtime_error("the X server has no DAMAGE extension");
        if (!XTestQueryExtension(display_, &error, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTEST extension");
        if (!XQueryExtension(display_, "X-Resource", &opcode, &error, &error))
            throw std::runtime_error("the X server has no X-Resource extension");
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~Watcher() { XCloseDisplay(display_); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    Display* display() const { return display_; }
    Window root() const { return root_; }

    // The next event, waiting until `deadline`; false when none came.
    bool next(XEvent& event, Clock::time_point deadline) {
        for (;;) {
            if (XEventsQueued(display_, QueuedAfterFlush) > 0) {
                XNextEvent(display_, &event);
                return true;
            }
            const double left = msBetween(Clock::now(), deadline);
            if (left <= 0)
                return false;
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, int(std::ceil(left)));
            if (p.revents & POLLIN)
                XEventsQueued(display_, QueuedAfterReading);
        }
    }

    // Reads and drops events until `deadline`.
    void idleUntil(Clock::time_point deadline) {
        XEvent event;
        while (next(event, deadline)) {
        }
    }

    // The damaged window and its damage, if `event` is a DamageNotify.
    const XDamageNotifyEvent* damaged(const XEvent& event) const {
        return event.type == damageEvent_ + XDamageNotify
                   ? reinterpret_cast<const XDamageNotifyEvent*>(&event)
                   : nullptr;
    }

    // The pid of the client that created `window`; -1 when unknown.
    pid_t creatorOf(Window window) {
        XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
        long count = 0;
        XResClientIdValue* ids = nullptr;
        if (XResQueryClientIds(display_, 1, &wanted, &count, &ids) != Success)
            return -1;
        pid_t pid = -1;
        for (long i = 0; i < count && pid < 0; ++i)
            pid = XResGetClientPid(&ids[i]);
        XResClientIdsDestroy(count, ids);
        return pid;
    }

    void pressEnter(bool down) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, XK_Return), down, CurrentTime);
    }

private:
    Display* display_ = nullptr;
    Window root_ = None;
    int damageEvent_ = 0;
};

// ---- Round trips ---------------------------------------------------------------

class TripCounter {
public:
    // Relays to the server of display `upstream` (":N").
    explicit TripCounter(const std::string& upstream) : upstream_(upstream) {
        for (int number = 700; number < 800 && listener_ < 0; ++number) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_un address = abstractAddress(number);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), addressLength(address)) ==
                    0 &&
                listen(fd, 8) == 0) {
                listener_ = fd;
                display_ = ":" + std::to_string(number);
            } else {
                close(fd);
            }
        }
        if (listener_ < 0)
            throw std::runtime_error("the round-trip counter found no free display number");
        if (pipe2(wake_, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe");
        thread_ = std::thread([this] { relay(); });
    }
    ~TripCounter() {
        const char stop = 0;
        (void)!write(wake_[1], &stop, 1);
        thread_.join();
        close(listener_);
        close(wake_[0]);
        close(wake_[1]);
        for (Pair& pair : pairs_) {
            close(pair.client);
            close(pair.server);
        }
    }
    TripCounter(const TripCounter&) = delete;
    TripCounter& operator=(const TripCounter&) = delete;

    // The display name a program connects through.
    const std::string& display() const { return display_; }

    // Forgets everything counted so far (the relayed connections go on).
    void reset() {
        std::lock_guard lock(mutex_);
        trips_.clear();
        bases_.clear();
    }
    // Round trips completed before `t`, over every connection since reset().
    int tripsBefore(Clock::time_point t) {
        std::lock_guard lock(mutex_);
        return int(std::count_if(trips_.begin(), trips_.end(),
                                 [&](Clock::time_point trip) { return trip < t; }));
    }
    // Whether `window` was made by a connection relayed since reset().
    bool owns(Window window) {
        std::lock_guard lock(mutex_);
        for (const auto& [base, mask] : bases_)
            if ((window & ~Window(mask)) == base)
                return true;
        return false;
    }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        bool sent = false;      // the client sent something since the last trip
        bool setUp = false;     // the set-up reply is through
        std::string fromServer; // bytes not yet parsed into whole messages
    };

    static sockaddr_un abstractAddress(int number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        return address;
    }
    static socklen_t addressLength(const sockaddr_un& address) {
        return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(address.sun_path + 1));
    }

    int connectUpstream() const {
        const int number = std::stoi(upstream_.substr(upstream_.find(':') + 1));
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path, path.data(), path.size());
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        const sockaddr_un abstract = abstractAddress(number);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&abstract), addressLength(abstract)) == 0)
            return fd;
        close(fd);
        return -1;
    }

    static std::uint32_t le32(const std::string& b, std::size_t at) {
        return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(b[at + 3])) << 24;
    }

    // Parses what the server sent; a reply, an error or the set-up ends a
    // round trip when the client has sent since the last one.
    void fromServer(Pair& pair, const char* data, std::size_t size) {
        pair.fromServer.append(data, size);
        std::string& b = pair.fromServer;
        for (;;) {
            std::size_t length = 0;
            bool trip = false;
            if (!pair.setUp) {
                if (b.size() < 8)
                    return;
                length = 8 + 4 * std::size_t(std::uint8_t(b[6]) | std::uint8_t(b[7]) << 8);
                if (b.size() < length)
                    return;
                pair.setUp = true;
                trip = true;
                if (b[0] == 1) {
                    std::lock_guard lock(mutex_);
                    bases_.emplace_back(le32(b, 12), le32(b, 16));
                }
            } else {
                if (b.size() < 32)
                    return;
                const int type = std::uint8_t(b[0]) & 0x7F;
                length = 32;
                if (type == 1 || type == 35) // a reply, a GenericEvent
                    length += 4 * std::size_t(le32(b, 4));
                if (b.size() < length)
                    return;
                trip = type == 0 || type == 1;
            }
            if (trip && pair.sent) {
                pair.sent = false;
                std::lock_guard lock(mutex_);
                trips_.push_back(Clock::now());
            }
            b.erase(0, length);
        }
    }

    // Relays what `from` has for `to`, file descriptors included (MIT-SHM and
    // DRI3 pass them along with their requests).
    static bool forward(int from, int to, std::string* copy) {
        char buffer[65536];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(from, &message, MSG_CMSG_CLOEXEC);
        if (n <= 0)
            return false;
        std::vector<int> fds;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
                const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                const auto* data = reinterpret_cast<const int*>(CMSG_DATA(c));
                fds.insert(fds.end(), data, data + count);
            }
        bool ok = true;
        for (ssize_t done = 0; ok && done < n;) {
            iovec out{buffer + done, std::size_t(n - done)};
            msghdr reply{};
            reply.msg_iov = &out;
            reply.msg_iovlen = 1;
            alignas(cmsghdr) char passed[CMSG_SPACE(sizeof(int) * 16)];
            if (done == 0 && !fds.empty()) {
                reply.msg_control = passed;
                reply.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
                cmsghdr* c = CMSG_FIRSTHDR(&reply);
                c->cmsg_level = SOL_SOCKET;
                c->cmsg_type = SCM_RIGHTS;
                c->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
                std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * fds.size());
            }
            const ssize_t w = sendmsg(to, &reply, MSG_NOSIGNAL);
            ok = w > 0;
            done += ok ? w : 0;
        }
        for (int fd : fds)
            close(fd);
        if (copy)
            copy->assign(buffer, std::size_t(n));
        return ok;
    }

    void relay() {
        for (;;) {
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (const Pair& pair : pairs_) {
                fds.push_back({pair.client, POLLIN, 0});
                fds.push_back({pair.server, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) < 0)
                continue;
            if (fds[0].revents)
                return;
            if (fds[1].revents & POLLIN) {
                const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = client < 0 ? -1 : connectUpstream();
                if (server < 0) {
                    if (client >= 0)
                        close(client);
                } else {
                    pairs_.push_back({client, server, false, false, {}});
                }
                continue; // the pairs changed under the poll set
            }
            std::vector<std::size_t> ended;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                Pair& pair = pairs_[i];
                bool alive = true;
                if (fds[2 + 2 * i].revents) {
                    alive = forward(pair.client, pair.server, nullptr);
                    pair.sent = true;
                }
                if (alive && fds[3 + 2 * i].revents) {
                    std::string copy;
                    alive = forward(pair.server, pair.client, &copy);
                    fromServer(pair, copy.data(), copy.size());
                }
                if (!alive)
                    ended.push_back(i);
            }
            for (auto i = ended.rbegin(); i != ended.rend(); ++i) {
                close(pairs_[*i].client);
                close(pairs_[*i].server);
                pairs_.erase(pairs_.begin() + std::ptrdiff_t(*i));
            }
        }
    }

    std::string upstream_;
    std::string display_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::vector<Pair> pairs_; // the relay thread's own
    std::mutex mutex_;
    std::vector<Clock::time_point> trips_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bases_; // resource id base, mask
    std::thread thread_;
};

// ---- Programs --------------------------------------------------------------------

struct Subject {
    std::string name;
    std::string path;
    bool isDie = false;
};

struct Started {
    std::unique_ptr<e2e::Program> program;
    Clock::time_point at;
    Window window = None;    // the window of the first frame
    double firstFrameMs = 0; // from exec to the first damage
    double firstFaceMs = 0;  // the die only: to the first frame with pips
    int trips = 0;           // through a TripCounter: round trips before the first frame
};

constexpr double StartDeadline = 20; // seconds; generous, for a loaded machine

// Starts `subject` and waits for its first frame (and, for the die, its
// first face).  Through `trips`, only for the first frame, with its round
// trips counted.
Started start(e2e::Desktop& desktop, Watcher& watcher, const Subject& subject, const DieReader& die,
              TripCounter* trips = nullptr, const std::vector<std::string>& environment = {}) {
    Display* d = watcher.display();
    Started s;
    if (trips)
        trips->reset();
    s.at = Clock::now();
    s.program = trips ? std::make_unique<e2e::Program>(subject.path, std::vector<std::string>{},
                                                       trips->display())
                      : desktop.start(subject.path, {}, environment);
    const pid_t pid = s.program->pid();
    auto ours = [&](Window w) {
        return trips ? trips->owns(w) : watcher.creatorOf(w) == pid;
    };
    std::map<Damage, Window> damages;
    const auto deadline = later(s.at, StartDeadline);
    bool done = false;
    XEvent event;
    while (!done && watcher.next(event, deadline)) {
        if (event.type == CreateNotify && event.xcreatewindow.parent == watcher.root() &&
            ours(event.xcreatewindow.window)) {
            const Window w = event.xcreatewindow.window;
            damages[XDamageCreate(d, w, XDamageReportNonEmpty)] = w;
            XFlush(d);
        } else if (const auto* damage = watcher.damaged(event)) {
            const auto found = damages.find(damage->damage);
            if (found == damages.end())
                continue;
            const auto now = Clock::now();
            XDamageSubtract(d, damage->damage, None, None);
            if (s.window == None) {
                s.window = found->second;
                s.firstFrameMs = msBetween(s.at, now);
                if (trips)
                    s.trips = trips->tripsBefore(now);
            }
            if (!subject.isDie || trips) {
                done = true;
            } else if (found->second == s.window) {
                const auto look = die.look(d, s.window);
                if (look && look->shown > 0) {
                    s.firstFaceMs = msBetween(s.at, now);
                    done = true;
                }
            }
        }
    }
    for (const auto& [damage, window] : damages)
        XDamageDestroy(d, damage);
    XSync(d, False);
    if (!done) {
        const auto exit = s.program->waitForExit(0);
        throw std::runtime_error(
            subject.name + " (" + subject.path + ") showed " +
            (s.window == None ? "no frame" : "no face") + " within " +
            std::to_string(int(StartDeadline)) + " s" +
            (exit ? "; it ended with exit code " + std::to_string(*exit) : "") +
            "; its errors: " + s.program->errors());
    }
    return s;
}

// ---- Figures -----------------------------------------------------------------

struct Series {
    std::vector<double> values;

    bool empty() const { return values.empty(); }
    double at(double fraction) const { // nearest rank
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const auto rank = std::size_t(std::ceil(fraction * double(v.size())));
        return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
    }
    double median() const {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    double min() const { return *std::min_element(values.begin(), values.end()); }
    double max() const { return *std::max_element(values.begin(), values.end()); }
};

std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

struct Row {
    std::string figure;
    int decimals = 1;
    std::map<std::string, Series> bySubject;
    std::string note;
};

struct Options {
    std::string tumbalo = BENCH_TUMBALO;
    std::string floor = BENCH_FLOOR;
    std::string layout = BENCH_LAYOUT;
    std::string pip = BENCH_PIP;
    std::vector<Subject> references;
    std::string out;
    int runs = 10;
    int rolls = 1000;
    int holdRuns = 10;
    int tripRuns = 3;
    int aboutRuns = 5;
    int aboutLater = 3;
    double holdSeconds = 60;
    double idleSeconds = 10;
};

void usage() {
    std::cerr << "usage: tumbalo_bench [--runs N] [--rolls N] [--hold-runs N] [--hold SECONDS]\n"
                 "                     [--trip-runs N] [--about-runs N] [--about-later N]\n"
                 "                     [--idle SECONDS] [--reference NAME=PATH]... [--out FILE]\n";
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        auto count = [&](int least) {
            const std::string v = value();
            const int n = std::atoi(v.c_str());
            if (n < least)
                throw std::runtime_error(arg + " needs a number of at least " +
                                         std::to_string(least) + ", not \"" + v + "\"");
            return n;
        };
        if (arg == "--runs")
            o.runs = count(1);
        else if (arg == "--rolls")
            o.rolls = count(1);
        else if (arg == "--hold-runs")
            o.holdRuns = count(0);
        else if (arg == "--trip-runs")
            o.tripRuns = count(1);
        else if (arg == "--about-runs")
            o.aboutRuns = count(0);
        else if (arg == "--about-later")
            o.aboutLater = count(1);
        else if (arg == "--hold")
            o.holdSeconds = count(1);
        else if (arg == "--idle")
            o.idleSeconds = count(1);
        else if (arg == "--out")
            o.out = value();
        else if (arg == "--reference") {
            const std::string v = value();
            const auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0)
                throw std::runtime_error("--reference needs NAME=PATH, not \"" + v + "\"");
            o.references.push_back({v.substr(0, eq), v.substr(eq + 1), false});
        } else {
            usage();
            throw std::runtime_error("unknown argument \"" + arg + "\"");
        }
    }
    return o;
}

// Waits for the next face after a roll: the die first blank, then pips again.
// Returns when that frame arrived and how many pips it shows; counts every
// damage on the way into `damages`.
struct Reveal {
    Clock::time_point at;
    int pips = 0;
};

std::optional<Reveal> awaitReveal(Watcher& watcher, const DieReader& die, Window window,
                                  Damage damage, Clock::time_point deadline, int& damages) {
    bool blankSeen = false;
    XEvent event;
    while (watcher.next(event, deadline)) {
        const auto* notify = watcher.damaged(event);
        if (!notify || notify->damage != damage)
            continue;
        const auto now = Clock::now();
        ++damages;
        XDamageSubtract(watcher.display(), damage, None, None);
        const auto look = die.look(watcher.display(), window);
        if (!look)
            continue;
        if (look->blank())
            blankSeen = true;
        else if (blankSeen && look->shown > 0)
            return Reveal{now, look->shown};
    }
    return std::nullopt;
}

std::string machine() {
    std::string model;
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.starts_with("model name")) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", std::localtime(&now));
    return std::string(date) + ", nproc " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) +
           (model.empty() ? "" : ", " + model) + ", load average " + number(load[0], 2) +
           " at the start";
}

// The About dialog's openings, from the click on the die's About button to
// the dialog's last damage before `Quiet` seconds without one: the first of
// each start and the later ones of the same start.  Enter closes it.
constexpr double Quiet = 0.3;

// The window manager's own share of an opening: a plain window of the
// dialog's size and kind (decorated, a dialog for the die window, filled
// with a background by the server at its map), made and mapped by the
// watcher, from its map request to its first damage, which is that fill.
// Each is withdrawn and destroyed again before the next.
void measurePlainDialog(Watcher& watcher, Window owner, int openings, Series& mapped) {
    Display* d = watcher.display();
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    for (int opening = 0; opening < openings; ++opening) {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0xf0f0f0;
        const Window w = XCreateWindow(d, watcher.root(), 298, 197, 239, 175, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWBackPixel, &attributes);
        XSetTransientForHint(d, w, owner);
        XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
        XStoreName(d, w, "Tumbalo");
        const Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
        XSync(d, False);
        XMapWindow(d, w);
        XFlush(d);
        const auto asked = Clock::now();
        XEvent event;
        bool seen = false;
        for (auto deadline = later(asked, StartDeadline); !seen && watcher.next(event, deadline);) {
            if (const auto* notify = watcher.damaged(event); notify && notify->damage == damage) {
                mapped.values.push_back(msBetween(asked, Clock::now()));
                seen = true;
            }
        }
        if (!seen)
            throw std::runtime_error("the window manager did not map a plain window within " +
                                     std::to_string(int(StartDeadline)) + " s");
        XDamageDestroy(d, damage);
        XWithdrawWindow(d, w, DefaultScreen(d));
        XDestroyWindow(d, w);
        XSync(d, False);
        watcher.idleUntil(later(Clock::now(), 0.5));
    }
}

void measureAbout(e2e::Desktop& desktop, Watcher& watcher, const Subject& die,
                  const DieReader& reader, std::pair<int, int> button, const Options& options,
                  Series& first, Series& afterFirst, Series& plain) {
    Display* d = watcher.display();
    for (int run = 0; run < options.aboutRuns; ++run) {
        std::cerr << "bench: the About dialog (" << run + 1 << " of " << options.aboutRuns << ")\n";
        Started s = start(desktop, watcher, die, reader);
        const pid_t pid = s.program->pid();
        watcher.idleUntil(later(Clock::now(), 0.5));
        // Every window of the process but the die's, now and to come.
        std::map<Damage, Window> damages;
        auto watch = [&](Window w) {
            if (w != s.window && watcher.creatorOf(w) == pid)
                damages[XDamageCreate(d, w, XDamageReportNonEmpty)] = w;
        };
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(d, watcher.root(), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i)
                watch(children[i]);
            XFree(children);
        }
        XSync(d, False);
        for (int opening = 0; opening <= options.aboutLater; ++opening) {
            int x = 0, y = 0;
            Window child = None;
            XTranslateCoordinates(d, s.window, watcher.root(), button.first, button.second, &x, &y,
                                  &child);
            XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
            XSync(d, False);
            watcher.idleUntil(later(Clock::now(), 0.1));
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XFlush(d);
            const auto clicked = Clock::now();
            std::optional<Clock::time_point> last;
            XEvent event;
            for (auto deadline = later(clicked, StartDeadline); watcher.next(event, deadline);) {
                if (event.type == CreateNotify && event.xcreatewindow.parent == watcher.root()) {
                    watch(event.xcreatewindow.window);
                    XFlush(d);
                } else if (const auto* damage = watcher.damaged(event)) {
                    if (!damages.count(damage->damage))
                        continue;
                    XDamageSubtract(d, damage->damage, None, None);
                    last = Clock::now();
                    deadline = later(*last, Quiet);
                }
            }
            if (!last)
                throw std::runtime_error("the About dialog drew nothing within " +
                                         std::to_string(int(StartDeadline)) + " s of the click");
            (opening == 0 ? first : afterFirst).values.push_back(msBetween(clicked, *last));
            watcher.pressEnter(true);
            watcher.pressEnter(false);
            XFlush(d);
            watcher.idleUntil(later(Clock::now(), 0.5));
        }
        for (const auto& [damage, window] : damages)
            XDamageDestroy(d, damage);
        XSync(d, False);
        measurePlainDialog(watcher, s.window, options.aboutLater, plain);
    }
}

// A session bus and the accessibility bus that at-spi2-core's launcher
// starts on it, announced on the root window, for as long as it lives.
class AccessibilityBus {
public:
    AccessibilityBus(e2e::Desktop& desktop, Display* display) : display_(display) {
        session_ = std::make_unique<e2e::Program>(
            "/usr/bin/dbus-daemon",
            std::vector<std::string>{"--session", "--nofork", "--print-address=1"},
            desktop.display());
        if (!e2e::waitUntil([&] { return !session_->lines().empty(); }))
            throw std::runtime_error("dbus-daemon gave no session bus: " + session_->errors());
        environment_ = {"DBUS_SESSION_BUS_ADDRESS=" + session_->lines().front()};
        std::vector<std::string> launcherEnvironment = environment_;
        launcherEnvironment.push_back("DISPLAY=" + desktop.display());
        launcher_ = e2e::spawnQuietly({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"},
                                      launcherEnvironment);
        if (!e2e::waitUntil([&] { return announced(); }))
            throw std::runtime_error("at-spi-bus-launcher announced no accessibility bus "
                                     "(Debian package at-spi2-core)");
    }
    ~AccessibilityBus() {
        e2e::stopChild(launcher_);
        session_.reset();
        XDeleteProperty(display_, DefaultRootWindow(display_), atom());
        XSync(display_, False);
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // What a program started on the desktop gets in its environment.
    const std::vector<std::string>& environment() const { return environment_; }

private:
    Atom atom() const { return XInternAtom(display_, "AT_SPI_BUS", False); }
    bool announced() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found =
            XGetWindowProperty(display_, DefaultRootWindow(display_), atom(), 0, 1024, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            type != None;
        if (data != nullptr)
            XFree(data);
        return found;
    }

    Display* display_;
    std::unique_ptr<e2e::Program> session_;
    pid_t launcher_ = -1;
    std::vector<std::string> environment_;
};

void run(const Options& options, int table) {
    const DieReader die(readSlots(options.layout, "pip.png"), readPip(options.pip));
    std::vector<Subject> subjects{{"Tumbalo", options.tumbalo, true}, {"floor", options.floor}};
    subjects.insert(subjects.end(), options.references.begin(), options.references.end());
    for (const Subject& s : subjects)
        if (access(s.path.c_str(), X_OK) != 0)
            throw std::runtime_error("cannot run " + s.name + ": " + s.path +
                                     " is not an executable file");
    const std::string header = machine();

    std::cerr << "bench: starting Xvfb and openbox\n";
    e2e::Desktop desktop;
    Watcher watcher(desktop.display());
    Display* d = watcher.display();

    Row firstFrame{"start-up to first frame (ms)", 1, {}, "exec to the first damage"};
    Row firstFace{"start-up to first face (ms)",
                  1,
                  {},
                  "to the first frame with pips; "
                  "ratios against the others' first frame"};
    Row rss{"peak RSS after 1 s (MB)", 2, {}, "VmHWM"};
    Row pss{"PSS after 1 s (MB)", 2, {}, "smaps_rollup"};
    const std::string idle = number(options.idleSeconds, 0) + " s idle";
    Row cpuTicks{"CPU in " + idle + " (ms)",
                 0,
                 {},
                 "utime+stime, in clock ticks of " +
                     number(1000.0 / double(sysconf(_SC_CLK_TCK)), 0) + " ms"};
    Row cpuExact{"CPU in " + idle + ", scheduler (ms)", 3, {}, "/proc/PID/task/*/schedstat"};
    Row switches{"context switches in " + idle, 0, {}, "voluntary+nonvoluntary, all threads"};

    for (int round = 0; round < options.runs; ++round) {
        std::cerr << "bench: round " << round + 1 << " of " << options.runs << "\n";
        std::vector<Subject> order = subjects;
        std::rotate(order.begin(), order.begin() + round % long(order.size()), order.end());
        std::vector<std::pair<const Subject*, Started>> running;
        for (const Subject& subject : order) {
            Started s = start(desktop, watcher, subject, die);
            firstFrame.bySubject[subject.name].values.push_back(s.firstFrameMs);
            if (subject.isDie)
                firstFace.bySubject[subject.name].values.push_back(s.firstFaceMs);
            watcher.idleUntil(later(s.at, 1));
            const Memory m = memoryOf(s.program->pid());
            rss.bySubject[subject.name].values.push_back(m.peakRssMb);
            pss.bySubject[subject.name].values.push_back(m.pssMb);
            running.emplace_back(&subject, std::move(s));
        }
        // Everything drawn and settled, then nothing happens at all.
        watcher.idleUntil(later(Clock::now(), 1));
        std::vector<Cpu> before;
        for (auto& [subject, s] : running)
            before.push_back(cpuOf(s.program->pid()));
        watcher.idleUntil(later(Clock::now(), options.idleSeconds));
        for (std::size_t i = 0; i < running.size(); ++i) {
            const Cpu used = cpuOf(running[i].second.program->pid()) - before[i];
            const std::string& name = running[i].first->name;
            cpuTicks.bySubject[name].values.push_back(used.ms);
            cpuExact.bySubject[name].values.push_back(used.exactMs);
            switches.bySubject[name].values.push_back(double(used.switches));
        }
        running.clear(); // kills them
        watcher.idleUntil(later(Clock::now(), 0.5));
    }

    // Round trips, through the counting proxy.
    Row trips{
        "round trips to the first frame", 0, {}, "counted by a relay between program and server"};
    {
        TripCounter counter(desktop.display());
        for (int run = 0; run < options.tripRuns; ++run) {
            std::cerr << "bench: round trips (" << run + 1 << " of " << options.tripRuns << ")\n";
            for (const Subject& subject : subjects) {
                Started s = start(desktop, watcher, subject, die, &counter);
                trips.bySubject[subject.name].values.push_back(s.trips);
                s.program.reset();
                watcher.idleUntil(later(Clock::now(), 0.2));
            }
        }
    }

    Series aboutFirst, aboutLater, plainDialog;
    measureAbout(desktop, watcher, subjects[0], die, readMiddle(options.layout, "imageInfo"),
                 options, aboutFirst, aboutLater, plainDialog);

    // The die alone, with the keyboard focus, for the rolls.
    std::cerr << "bench: " << options.rolls << " rolls\n";
    Started s = start(desktop, watcher, subjects[0], die);
    const pid_t pid = s.program->pid();
    const Window window = s.window;
    if (!e2e::waitUntil([&] {
            Window focus = None;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            return focus == window;
        })) {
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XSync(d, False);
    }
    watcher.idleUntil(later(Clock::now(), 0.5));
    const Damage damage = XDamageCreate(d, window, XDamageReportNonEmpty);
    XSync(d, False);
    watcher.idleUntil(later(Clock::now(), 0.1));
    XDamageSubtract(d, damage, None, None);

    Series latency, damagesPerRoll, lateDamages;
    std::map<int, int> faces;
    for (int roll = 0; roll < options.rolls; ++roll) {
        const auto sent = Clock::now();
        watcher.pressEnter(true);
        watcher.pressEnter(false);
        XFlush(d);
        int damages = 0;
        const auto reveal =
            awaitReveal(watcher, die, window, damage, later(sent, StartDeadline), damages);
        if (!reveal)
            throw std::runtime_error("roll " + std::to_string(roll + 1) +
                                     ": the die showed no new face within " +
                                     std::to_string(int(StartDeadline)) + " s");
        latency.values.push_back(msBetween(sent, reveal->at));
        ++faces[reveal->pips];
        // Whatever the die draws after the face, before the next roll.
        int late = 0;
        XEvent event;
        const auto quiet = later(Clock::now(), 0.03);
        while (watcher.next(event, quiet))
            if (const auto* notify = watcher.damaged(event); notify && notify->damage == damage) {
                ++late;
                XDamageSubtract(d, damage, None, None);
            }
        damagesPerRoll.values.push_back(damages + late);
        lateDamages.values.push_back(late);
    }

    // A held Enter: key auto-repeat at 50 characters a second.
    Series holdFaces, holdBlanks, holdCpu, holdSwitches, holdShown, holdBlank;
    for (int run = 0; run < options.holdRuns; ++run) {
        std::cerr << "bench: Enter held for " << options.holdSeconds << " s (" << run + 1 << " of "
                  << options.holdRuns << ")\n";
        watcher.idleUntil(later(Clock::now(), 0.5));
        const Cpu before = cpuOf(pid);
        const int presses = int(options.holdSeconds * 50);
        const auto begin = Clock::now();
        bool blank = false;
        int revealed = 0, blanked = 0;
        Clock::time_point shownAt, blankAt;
        auto watchUntil = [&](Clock::time_point until) {
            XEvent event;
            while (watcher.next(event, until)) {
                const auto* notify = watcher.damaged(event);
                if (!notify || notify->damage != damage)
                    continue;
                const auto now = Clock::now();
                XDamageSubtract(d, damage, None, None);
                const auto look = die.look(d, window);
                if (!look)
                    continue;
                if (!blank && look->blank()) {
                    if (revealed > 0)
                        holdShown.values.push_back(msBetween(shownAt, now));
                    blank = true;
                    ++blanked;
                    blankAt = now;
                } else if (blank && look->shown > 0) {
                    blank = false;
                    ++revealed;
                    shownAt = now;
                    if (blanked > 0)
                        holdBlank.values.push_back(msBetween(blankAt, now));
                }
            }
        };
        watcher.pressEnter(true);
        XFlush(d);
        for (int k = 1; k <= presses; ++k) {
            watchUntil(begin + std::chrono::milliseconds(20 * k));
            watcher.pressEnter(false);
            if (k < presses)
                watcher.pressEnter(true);
            XFlush(d);
        }
        watchUntil(later(Clock::now(), 0.5)); // the last reveal
        const Cpu used = cpuOf(pid) - before;
        holdFaces.values.push_back(revealed);
        holdBlanks.values.push_back(blanked);
        holdCpu.values.push_back(used.exactMs);
        holdSwitches.values.push_back(double(used.switches));
    }
    XDamageDestroy(d, damage);
    s.program.reset();

    // The die with an accessibility bus running: it loads its module.
    const std::string withBus = ", with an accessibility bus";
    Row busFrame{"start-up to first frame" + withBus + " (ms)", 1, {}, "exec to the first damage"};
    Row busFace{
        "start-up to first face" + withBus + " (ms)", 1, {}, "to the first frame with pips"};
    Row busRss{"peak RSS after 1 s" + withBus + " (MB)", 2, {}, "VmHWM, the module loaded"};
    Row busPss{"PSS after 1 s" + withBus + " (MB)", 2, {}, "smaps_rollup"};
    Row busCpu{
        "CPU in " + idle + withBus + ", scheduler (ms)", 3, {}, "/proc/PID/task/*/schedstat"};
    Row busSwitches{
        "context switches in " + idle + withBus, 0, {}, "voluntary+nonvoluntary, all threads"};
    {
        std::cerr << "bench: with an accessibility bus\n";
        AccessibilityBus bus(desktop, d);
        for (int round = 0; round < options.runs; ++round) {
            Started started = start(desktop, watcher, subjects[0], die, nullptr, bus.environment());
            busFrame.bySubject["Tumbalo"].values.push_back(started.firstFrameMs);
            busFace.bySubject["Tumbalo"].values.push_back(started.firstFaceMs);
            watcher.idleUntil(later(started.at, 1));
            const Memory m = memoryOf(started.program->pid());
            busRss.bySubject["Tumbalo"].values.push_back(m.peakRssMb);
            busPss.bySubject["Tumbalo"].values.push_back(m.pssMb);
            watcher.idleUntil(later(Clock::now(), 1));
            const Cpu before = cpuOf(started.program->pid());
            watcher.idleUntil(later(Clock::now(), options.idleSeconds));
            const Cpu used = cpuOf(started.program->pid()) - before;
            busCpu.bySubject["Tumbalo"].values.push_back(used.exactMs);
            busSwitches.bySubject["Tumbalo"].values.push_back(double(used.switches));
            started.program.reset();
            watcher.idleUntil(later(Clock::now(), 0.5));
        }
    }

    // ---- The table ----
    std::vector<std::string> names;
    for (const Subject& subject : subjects)
        names.push_back(subject.name);
    std::ostringstream t;
    t << "Tumbalo benchmarks, " << header << ". Median (minimum to maximum) of " << options.runs
      << " runs; lower is better.\n\n";
    t << "| figure |";
    for (const std::string& n : names)
        t << " " << n << " |";
    t << " Tumbalo / floor | Tumbalo / best reference | how |\n|---|";
    for (std::size_t i = 0; i < names.size() + 3; ++i)
        t << "---|";
    t << "\n";
    auto cell = [](const Series& series, int decimals) {
        return number(series.median(), decimals) + " (" + number(series.min(), decimals) + "–" +
               number(series.max(), decimals) + ")";
    };
    auto ratio = [](double a, double b) -> std::string {
        if (b == 0)
            return a == 0 ? "both 0" : "∞";
        return number(a / b, 2) + "×";
    };
    auto tableRow = [&](const Row& row, const Row& against) {
        t << "| " << row.figure << " |";
        for (const std::string& n : names) {
            const auto found = row.bySubject.find(n);
            t << " " << (found == row.bySubject.end() ? "—" : cell(found->second, row.decimals))
              << " |";
        }
        const double ours = row.bySubject.at("Tumbalo").median();
        const auto floor = against.bySubject.find("floor");
        t << " " << (floor == against.bySubject.end() ? "—" : ratio(ours, floor->second.median()))
          << " |";
        std::string best;
        double bestValue = 0;
        for (const Subject& r : options.references) {
            const auto found = against.bySubject.find(r.name);
            if (found != against.bySubject.end() &&
                (best.empty() || found->second.median() < bestValue)) {
                best = r.name;
                bestValue = found->second.median();
            }
        }
        t << " " << (best.empty() ? "—" : ratio(ours, bestValue) + " (" + best + ")") << " | "
          << row.note << " |\n";
    };
    tableRow(firstFrame, firstFrame);
    tableRow(firstFace, firstFrame);
    tableRow(trips, trips);
    for (const Row* row : {&rss, &pss, &cpuTicks, &cpuExact, &switches})
        tableRow(*row, *row);
    // Against the others without a bus: what the bus costs.
    tableRow(busFrame, firstFrame);
    tableRow(busFace, firstFrame);
    tableRow(busRss, rss);
    tableRow(busPss, pss);
    tableRow(busCpu, cpuExact);
    tableRow(busSwitches, switches);

    auto dieRow = [&](const std::string& figure, const std::string& value, const std::string& how) {
        t << "| " << figure << " | " << value << " |";
        for (std::size_t i = 1; i < names.size(); ++i)
            t << " — |";
        t << " — | — | " << how << " |\n";
    };
    const double target = 100 + 1000.0 / 60;
    auto vsTarget = [&](double v) {
        return number(v, 1) + " (" + number(v / target, 2) + "× the " + number(target, 1) +
               " ms target)";
    };
    if (!aboutFirst.empty()) {
        const std::string starts = std::to_string(options.aboutRuns) + " starts";
        dieRow("About dialog, first opening (ms)", cell(aboutFirst, 1),
               "click on its button (XTest) to the dialog's last damage before " +
                   number(Quiet * 1000, 0) + " ms without one, " + starts);
        dieRow("About dialog, later openings (ms)",
               cell(aboutLater, 1) + "; " + ratio(aboutLater.median(), plainDialog.median()) +
                   " the plain window's",
               "the same, the " + std::to_string(options.aboutLater) +
                   " openings after the first of each of the " + starts);
        dieRow("a plain dialog window mapped by the window manager (ms)", cell(plainDialog, 1),
               "the window manager's share of an opening: a decorated window of the dialog's "
               "size and kind, from its map request to the server's fill of its background, " +
                   std::to_string(options.aboutLater) + " after each start");
    }
    const std::string rolls = std::to_string(options.rolls) + " rolls";
    dieRow("reveal latency, median (ms)", vsTarget(latency.median()),
           "Enter (XTest) to the frame with pips after a blank one, " + rolls);
    dieRow("reveal latency, p99 (ms)", vsTarget(latency.at(0.99)), rolls);
    dieRow("reveal latency, maximum (ms)", vsTarget(latency.max()),
           rolls + "; minimum " + number(latency.min(), 1) + " ms");
    dieRow("damage events per roll", cell(damagesPerRoll, 0),
           "the blank and the face are one frame each; " + number(lateDamages.median(), 0) +
               " (max " + number(lateDamages.max(), 0) + ") in the 30 ms after the face");
    std::string spread;
    for (const auto& [pips, n] : faces)
        spread += (spread.empty() ? "" : ", ") + std::to_string(pips) + ": " + std::to_string(n);
    dieRow("faces seen over the rolls", spread, "face (pips shown): times");
    if (options.holdRuns > 0) {
        const std::string held = "Enter held " + number(options.holdSeconds, 0) + " s";
        const std::string runs = ", " + std::to_string(options.holdRuns) + " runs";
        dieRow(held + ": faces revealed", cell(holdFaces, 0),
               std::to_string(int(options.holdSeconds * 50)) +
                   " presses at 20 ms; a blank frame then a frame with pips" + runs);
        dieRow(held + ": blank frames", cell(holdBlanks, 0), "from a face to no pips" + runs);
        if (!holdBlank.empty()) {
            dieRow(held + ": time the die stays blank (ms)", cell(holdBlank, 1),
                   "from a blank frame to the next face, over every face of the runs");
            // A blank spell of two reveal periods hides a face that was drawn
            // and blanked again before the readback could see it.
            const auto hidden = std::count_if(holdBlank.values.begin(), holdBlank.values.end(),
                                              [](double ms) { return ms > 150; });
            dieRow(held + ": blank spells over 150 ms", std::to_string(hidden),
                   "all runs together: each hides a face drawn and blanked within the readback "
                   "time");
        }
        if (!holdShown.empty())
            dieRow(held + ": time a face stays (ms)", cell(holdShown, 1),
                   "from its frame to the next blank one, over every face of the runs");
        dieRow(held + ": CPU (ms)", cell(holdCpu, 0), "scheduler time" + runs);
        dieRow(held + ": context switches", cell(holdSwitches, 0), runs.substr(2));
    }

    const std::string text = t.str();
    if (write(table, text.data(), text.size()) != ssize_t(text.size()))
        throw std::runtime_error("cannot write the table to standard output");
    if (!options.out.empty()) {
        std::ofstream out(options.out);
        out << t.str();
        if (!out)
            throw std::runtime_error("cannot write the table to " + options.out);
    }
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        // The server, the window manager and the programs print to standard
        // error, so that standard output carries the table alone.
        const int table = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        run(options, table);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "bench: " << e.what() << "\n";
        return 1;
    }
}
