// The built program when the world around it fails, and what a whole run
// leaves behind.
//
// Server loss: the program runs on a server of its own, which is killed as a
// crash would end it; the program must end at once with exit code 1 and its
// reason on standard error, not by a signal and without a core dump.
//
// Footprint: one scripted run (rolls by clicks and keys, the About dialog and
// both its links, minimise and restore, a drag, close) under strace, which
// follows the program's threads but not the desktop handler it starts (the
// processes it clones are left out of the log's reading).  No file may be
// opened for writing or created, nothing unlinked, renamed, made, chmod-ed,
// truncated...  And the server must hold the same shared state before and
// after: the root window's properties (watched all along, too), the top-level
// windows, the font path, the keyboard and pointer settings.  The program's
// own windows' properties are its own and not looked at.
//
// Load: 200,000 clicks on the ball, as fast as XTest sends them, on a bare
// server (each left press starts the program's own move).  Its resident
// memory's peak while it handles them stays within PeakGrowth of where it
// was before, what it keeps once it has (it sleeps, its CPU time stands
// still) within KeptGrowth, and the die rolls and closes as ever.  An evening of rolling (650
// rolls by Enter at a human pace, under the window manager) ends within
// 200 kB of the resident size it had after the first 50.
//
// Falling behind: a click whose release is in before the program handles its
// press asks the window manager for no move.
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieFace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: its macros (None, Bool...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Places on the die window (where the drag starts, and the others'), and on
// the About dialog, in client pixels.
using namespace diewindow;
constexpr Point Drag{100, 180};
constexpr Point EmailLink{85, 86}, WebLink{85, 102};

std::string scratchFolder(const char* what) {
    std::string pattern = std::string("/tmp/tumbalo-") + what + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder");
    return pattern;
}

// ---- Server loss -------------------------------------------------------------

struct ServerLoss {
    const char* name;
    bool windowManager;
    bool aboutOpen; // the server dies while the About dialog's loop runs
};

void PrintTo(const ServerLoss& loss, std::ostream* out) {
    *out << loss.name;
}

class ProgramServerLoss : public ::testing::TestWithParam<ServerLoss> {};

TEST_P(ProgramServerLoss, EndsWithExitCodeOneAndItsReasonNotBySignalNorCoreDump) {
    const ServerLoss& loss = GetParam();
    // Let a crash dump core, so that one would show in the wait status.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    const bool hadCore = std::filesystem::exists("core");

    e2e::Desktop server(loss.windowManager);
    auto program = server.start(TUMBALO_PROGRAM);
    const unsigned long die = server.findWindow(program->pid());
    ASSERT_NE(die, 0u) << program->errors();
    // Painted: the ball shows as the skin has it.
    const std::uint32_t ball = e2e::asset("skin.png").at(Skin.x, Skin.y) & 0xFFFFFF;
    ASSERT_TRUE(e2e::waitUntil(
        [&] { return server.pixel(WindowAt.x + Skin.x, WindowAt.y + Skin.y) == ball; }));
    if (loss.aboutOpen) {
        server.movePointer(WindowAt.x + InfoArea.x, WindowAt.y + InfoArea.y);
        server.click(1);
        ASSERT_NE(server.findOtherWindow(program->pid(), die), 0u) << "no About dialog";
    }

    server.killServer();
    EXPECT_EQ(program->waitForExit(), 1) << program->errors();
    ASSERT_TRUE(program->waitStatus().has_value());
    const int status = *program->waitStatus();
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_FALSE(WCOREDUMP(status));
    EXPECT_FALSE(std::filesystem::exists("core." + std::to_string(program->pid())));
    if (!hadCore) {
        EXPECT_FALSE(std::filesystem::exists("core"));
    }
    EXPECT_NE(program->errors().find("tumbalo: lost the connection to the X server on display " +
                                     server.display() + "\n"),
              std::string::npos)
        << program->errors();
}

INSTANTIATE_TEST_SUITE_P(
    , ProgramServerLoss,
    ::testing::Values(ServerLoss{"BareServerFaceShown", false, false},
                      ServerLoss{"WithWindowManagerAboutDialogOpen", true, true}),
    [](const ::testing::TestParamInfo<ServerLoss>& p) { return std::string(p.param.name); });

// ---- Footprint ---------------------------------------------------------------

// The root properties in which the window manager keeps its lists of
// windows and the active one: they change with every window, ours too.
const std::set<std::string> WindowManagersLists{"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
                                                "_NET_ACTIVE_WINDOW"};

// The server's state that outlives a client, as text, one item a line; of
// the window manager's lists only that they are there.
std::string sharedState(Display* d) {
    std::ostringstream out;
    const Window root = DefaultRootWindow(d);
    int count = 0;
    Atom* properties = XListProperties(d, root, &count);
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < count; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string value;
        if (XGetWindowProperty(d, root, properties[i], 0, 1 << 24, False, AnyPropertyType, &type,
                               &format, &n, &after, &data) == Success &&
            data) {
            const std::size_t unit = format == 32 ? sizeof(long) : std::size_t(format / 8);
            value.assign(reinterpret_cast<const char*>(data), n * unit);
            XFree(data);
        }
        char* name = XGetAtomName(d, properties[i]);
        std::ostringstream line;
        line << "root property " << name;
        if (!WindowManagersLists.contains(name))
            line << ": type " << type << ", format " << format << ", "
                 << std::hash<std::string>{}(value) << " (" << value.size() << " bytes)";
        items.emplace_back(name, line.str());
        XFree(name);
    }
    if (properties)
        XFree(properties);
    std::sort(items.begin(), items.end());
    for (const auto& item : items)
        out << item.second << "\n";

    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &n)) {
        std::vector<Window> tops(children, children + n);
        std::sort(tops.begin(), tops.end());
        out << "top-level windows:";
        for (Window w : tops)
            out << " " << w;
        out << "\n";
        XFree(children);
    }
    int paths = 0;
    char** fontPath = XGetFontPath(d, &paths);
    out << "font path:";
    for (int i = 0; i < paths; ++i)
        out << " " << fontPath[i];
    out << "\n";
    XFreeFontPath(fontPath);
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym* keys = XGetKeyboardMapping(d, KeyCode(low), high - low + 1, &perCode);
    out << "keyboard mapping: "
        << std::hash<std::string>{}(
               std::string(reinterpret_cast<const char*>(keys),
                           std::size_t((high - low + 1) * perCode) * sizeof(KeySym)))
        << "\n";
    XFree(keys);
    XKeyboardState keyboard{};
    XGetKeyboardControl(d, &keyboard);
    out << "keyboard control: " << keyboard.key_click_percent << " " << keyboard.bell_percent << " "
        << keyboard.bell_pitch << " " << keyboard.bell_duration << " " << keyboard.led_mask << " "
        << keyboard.global_auto_repeat << "\n";
    unsigned char buttons[32] = {};
    const int buttonCount = XGetPointerMapping(d, buttons, sizeof buttons);
    int accelerationNumerator = 0, accelerationDenominator = 0, threshold = 0;
    XGetPointerControl(d, &accelerationNumerator, &accelerationDenominator, &threshold);
    out << "pointer: " << std::string(reinterpret_cast<const char*>(buttons), buttonCount).size()
        << " buttons " << std::hash<std::string>{}(std::string(buttons, buttons + buttonCount))
        << ", acceleration " << accelerationNumerator << "/" << accelerationDenominator << " from "
        << threshold << "\n";
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(d, &timeout, &interval, &blanking, &exposures);
    out << "screen saver: " << timeout << " " << interval << " " << blanking << " " << exposures
        << "\n";
    int hosts = 0;
    Bool accessOn = False;
    XHostAddress* list = XListHosts(d, &hosts, &accessOn);
    out << "access control: " << accessOn << ", " << hosts << " hosts\n";
    if (list)
        XFree(list);
    return out.str();
}

// The lines of `text` not in `other`.
std::string linesNotIn(const std::string& text, const std::string& other) {
    std::istringstream in(text);
    std::set<std::string> known;
    std::istringstream o(other);
    for (std::string line; std::getline(o, line);)
        known.insert(line);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (!known.contains(line))
            out += "  " + line + "\n";
    return out;
}

// The calls that change the file system whatever their arguments.
const std::set<std::string> FileSystemWrites{
    "creat",     "unlink",      "unlinkat",     "rename",       "renameat",  "renameat2",
    "mkdir",     "mkdirat",     "rmdir",        "chmod",        "fchmod",    "fchmodat",
    "chown",     "fchown",      "lchown",       "fchownat",     "truncate",  "ftruncate",
    "link",      "linkat",      "symlink",      "symlinkat",    "mknod",     "mknodat",
    "utime",     "utimes",      "utimensat",    "futimesat",    "setxattr",  "lsetxattr",
    "fsetxattr", "removexattr", "lremovexattr", "fremovexattr", "fallocate",
};
// And the opens that do with a flag that writes.
const std::set<std::string> Opens{"open", "openat", "openat2"};
const std::set<std::string> Clones{"clone", "clone3", "fork", "vfork"};

std::string traceFilter() {
    std::string filter = "trace=";
    for (const auto* set : {&FileSystemWrites, &Opens, &Clones})
        for (const std::string& call : *set)
            filter += call + ",";
    filter.pop_back();
    return filter;
}

// A call of the log: the process, the call's name and its whole line, with
// an interrupted call's two halves joined.
struct Call {
    pid_t pid;
    std::string name;
    std::string line;
};

std::vector<Call> readTrace(const std::string& log) {
    static const std::regex start(R"(^(\d+) +([a-z0-9_]+)\()");
    static const std::regex resumed(R"(^(\d+) +<\.\.\. ([a-z0-9_]+) resumed>(.*)$)");
    std::ifstream in(log);
    std::vector<Call> calls;
    std::map<pid_t, std::string> unfinished;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, resumed)) {
            const pid_t pid = std::stoi(m[1]);
            calls.push_back({pid, m[2], unfinished[pid] + m[3].str()});
            unfinished.erase(pid);
        } else if (std::regex_search(line, m, start)) {
            const pid_t pid = std::stoi(m[1]);
            const auto cut = line.find(" <unfinished ...>");
            if (cut != std::string::npos)
                unfinished[pid] = line.substr(0, cut);
            else
                calls.push_back({pid, m[2], line});
        }
    }
    return calls;
}

class Footprint : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = scratchFolder("footprint");
        std::filesystem::create_directories(scratch_ + "/home");
        std::filesystem::create_directories(scratch_ + "/bin");
        opened_ = scratch_ + "/opened";
        const std::string handler = scratch_ + "/bin/xdg-open";
        {
            std::ofstream script(handler);
            script << "#!/bin/sh\nprintf '[%s]\\n' \"$1\" >> '" << opened_ << "'\n";
        }
        chmod(handler.c_str(), 0755);
        watcher_ = XOpenDisplay(desktop().display().c_str());
        ASSERT_NE(watcher_, nullptr);
    }
    void TearDown() override {
        if (watcher_)
            XCloseDisplay(watcher_);
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    static e2e::Desktop& desktop() { return e2e::desktop(); }

    void clickOn(unsigned long window, Point at, int button = 1) {
        const auto origin = desktop().position(window);
        desktop().movePointer(origin[0] + at.x, origin[1] + at.y);
        desktop().click(button);
    }
    std::vector<std::string> opened() { return e2e::readLines(opened_); }

    std::string scratch_, opened_;
    Display* watcher_ = nullptr;
};

TEST_F(Footprint, AWholeRunWritesNoFileAndLeavesTheServerAsItWas) {
    const std::string before = sharedState(watcher_);
    XSelectInput(watcher_, DefaultRootWindow(watcher_), PropertyChangeMask);
    XSync(watcher_, False);

    const std::string log = scratch_ + "/trace";
    const char* path = std::getenv("PATH");
    // -D: strace runs beside, so the program is the rig's child itself.
    auto program =
        desktop().start(STRACE, {"-D", "-f", "-q", "-o", log, "-e", traceFilter(), TUMBALO_PROGRAM},
                        {"PATH=" + scratch_ + "/bin:" + (path ? path : "/usr/bin:/bin"),
                         "HOME=" + scratch_ + "/home",
                         // In the sanitizer build: LeakSanitizer cannot work
                         // under ptrace; the other tests look for leaks.
                         "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:exitcode=1"});
    const unsigned long die = desktop().findWindow(program->pid());
    ASSERT_NE(die, 0u) << program->errors();
    e2e::DieFace face(desktop(), die);
    ASSERT_TRUE(face.waitForFace()) << "no first face";

    // Rolls by clicks and keys, each seen as the blank and then a face.  A
    // left press on the ball starts a window move: the drag below is the one.
    const auto rollBy = [&](const std::function<void()>& input, const char* what) {
        EXPECT_TRUE(face.rolls(input)) << "no roll by " << what;
    };
    rollBy([&] { clickOn(die, RollPicture); }, "a click on the roll picture");
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die; }));
    rollBy([&] { desktop().key("Return"); }, "Enter");
    rollBy([&] { desktop().key("Return"); }, "a second Enter");
    rollBy([&] { clickOn(die, Skin, 3); }, "a right click on the ball");
    rollBy(
        [&] {
            clickOn(die, RollPicture);
            clickOn(die, RollPicture);
        },
        "a double-click on the roll picture");

    // The About dialog and both its links.
    clickOn(die, InfoArea);
    const unsigned long about = desktop().findOtherWindow(program->pid(), die);
    ASSERT_NE(about, 0u) << "no About dialog";
    ASSERT_TRUE(e2e::waitUntil([&] {
        const auto origin = desktop().position(about);
        const auto name = desktop().pixels({origin[0] + 48, origin[1] + 5, 115, 22});
        return std::find(name.begin(), name.end(), 0xFF0000u) != name.end();
    })) << "the dialog shows no name";
    const auto follow = [&](Point link, std::size_t count) {
        clickOn(about, link);
        return e2e::waitUntil([&] { return opened().size() == count; });
    };
    ASSERT_TRUE(follow(EmailLink, 1)) << "the e-mail link";
    ASSERT_TRUE(follow(WebLink, 2)) << "the web link";
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about; }));
    desktop().key("Return");
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }));

    // Minimise, and back through the window manager.
    clickOn(die, MinimiseArea);
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(die) == 3; })) << "not minimised";
    desktop().activate(die);
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop().wmState(die) == 1 && desktop().viewable(die);
    })) << "not restored";

    // A drag by 60, 40 in small steps: the window manager takes the pointer
    // only once it has read the request.
    const auto from = desktop().position(die);
    const int x = from[0] + Drag.x, y = from[1] + Drag.y;
    desktop().movePointer(x, y);
    desktop().press(1);
    int step = 0;
    EXPECT_TRUE(e2e::waitUntil([&] {
        step = std::min(step + 1, 10);
        desktop().movePointer(x + 60 * step / 10, y + 40 * step / 10);
        return desktop().position(die) != from;
    })) << "the drag did not move the window";
    for (; step <= 20; ++step)
        desktop().movePointer(x + 60 * step / 20, y + 40 * step / 20);
    desktop().movePointer(x + 60, y + 40);
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop().position(die) == std::array<int, 2>{from[0] + 60, from[1] + 40};
    })) << "the window did not follow the drag";
    EXPECT_TRUE(desktop().endDrag(1)) << "the pointer was not let go after the drag";

    // Close.
    clickOn(die, CloseArea);
    EXPECT_EQ(program->waitForExit(), 0) << program->errors();
    // strace pads the process number to a width of its own.
    const std::regex ended("(^|\n)" + std::to_string(program->pid()) +
                           " +\\+\\+\\+ exited with 0 \\+\\+\\+");
    std::string text;
    ASSERT_TRUE(e2e::waitUntil([&] {
        std::ifstream in(log);
        text.assign(std::istreambuf_iterator<char>(in), {});
        return std::regex_search(text, ended);
    })) << "strace did not see the program ("
        << program->pid() << ") end; its log ends:\n"
        << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);

    // The log, without the processes the program started.
    const std::vector<Call> calls = readTrace(log);
    std::set<pid_t> started;
    static const std::regex result(R"(\) += (\d+)$)");
    for (const Call& call : calls) {
        std::smatch m;
        if (Clones.contains(call.name) && call.line.find("CLONE_THREAD") == std::string::npos &&
            std::regex_search(call.line, m, result))
            started.insert(std::stoi(m[1]));
    }
    EXPECT_EQ(started.size(), 2u) << "not one desktop handler per link click";
    std::string offending;
    int opens = 0;
    for (const Call& call : calls) {
        if (started.contains(call.pid))
            continue;
        bool writes = FileSystemWrites.contains(call.name);
        if (Opens.contains(call.name)) {
            ++opens;
            for (const char* flag :
                 {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
                writes |= call.line.find(flag) != std::string::npos;
        }
        if (writes)
            offending += "  " + call.line + "\n";
    }
    EXPECT_GT(opens, 10) << "the trace holds hardly any opens: did strace trace the program?";
    EXPECT_EQ(offending, "") << "calls that write to the file system:\n" << offending;

    // The server: the window manager's windows go, and its lists empty again.
    std::string after;
    e2e::waitUntil([&] { return (after = sharedState(watcher_)) == before; }, 10);
    EXPECT_EQ(linesNotIn(after, before), "") << "shared state now, not before the run";
    EXPECT_EQ(linesNotIn(before, after), "") << "shared state before the run, not now";
    // All along, the root's properties changed only where the window manager
    // keeps its lists of windows.
    std::set<std::string> changed;
    XSync(watcher_, False);
    while (XPending(watcher_) > 0) {
        XEvent event;
        XNextEvent(watcher_, &event);
        if (event.type != PropertyNotify)
            continue;
        char* name = XGetAtomName(watcher_, event.xproperty.atom);
        if (name && !WindowManagersLists.contains(name))
            changed.insert(name);
        if (name)
            XFree(name);
    }
    EXPECT_TRUE(changed.empty()) << "root properties changed during the run: "
                                 << ::testing::PrintToString(changed);
}

// ---- Load --------------------------------------------------------------------

// kB.  The peak counts what the flood brings while it is handled (and the
// library code its handling first touches); what is kept, only what the
// program holds for good.
constexpr long PeakGrowth = 4 * 1024, KeptGrowth = 1024;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer holds freed memory back for a while: the resident size
// tells of it, not of the program.
constexpr bool ResidentSizeTells = false;
#else
constexpr bool ResidentSizeTells = true;
#endif

// Sets the process's resident peak (VmHWM) to its resident size now.
bool resetResidentPeak(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5\n";
    clear.flush();
    return bool(clear);
}

// A field of /proc/<pid>/status, in kB; -1 if it cannot be read.
long statusKb(pid_t pid, const std::string& field) {
    for (const std::string& line : e2e::readLines("/proc/" + std::to_string(pid) + "/status"))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// The process's state letter and CPU ticks (user and system), from /proc.
std::pair<char, long> stateAndTicks(pid_t pid) {
    const auto lines = e2e::readLines("/proc/" + std::to_string(pid) + "/stat");
    if (lines.empty())
        return {'?', -1};
    std::istringstream rest(lines[0].substr(lines[0].rfind(')') + 2));
    char state = '?';
    std::string field;
    rest >> state;
    for (int i = 0; i < 10; ++i)
        rest >> field; // ppid ... cmajflt
    long user = 0, system = 0;
    rest >> user >> system;
    return {state, user + system};
}

class ProgramUnderAFlood : public ::testing::TestWithParam<int> {};

TEST_P(ProgramUnderAFlood, KeepsItsMemoryAndGoesOnRolling) {
    const int button = GetParam();
    e2e::Desktop bare(false);
    auto program = bare.start(TUMBALO_PROGRAM);
    const unsigned long window = bare.findWindow(program->pid());
    ASSERT_NE(window, 0u) << program->errors();
    e2e::DieFace face(bare, window);
    ASSERT_TRUE(face.waitForFace());
    const long before = statusKb(program->pid(), "VmRSS");
    const long anonymousBefore = statusKb(program->pid(), "RssAnon");
    ASSERT_GT(before, 0);
    ASSERT_TRUE(resetResidentPeak(program->pid())) << "cannot reset the resident peak";

    Display* flood = XOpenDisplay(bare.display().c_str());
    ASSERT_NE(flood, nullptr);
    XTestFakeMotionEvent(flood, -1, WindowAt.x + Skin.x, WindowAt.y + Skin.y, CurrentTime);
    for (int click = 0; click < 200000; ++click) {
        XTestFakeButtonEvent(flood, unsigned(button), True, CurrentTime);
        XTestFakeButtonEvent(flood, unsigned(button), False, CurrentTime);
        if (click % 1000 == 0)
            XFlush(flood);
    }
    XSync(flood, False);
    XCloseDisplay(flood);

    // Handled: asleep, and no CPU time spent for a while.
    long lastTicks = -1;
    int quiet = 0;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
            const auto [state, ticks] = stateAndTicks(program->pid());
            quiet = state == 'S' && ticks == lastTicks ? quiet + 1 : 0;
            lastTicks = ticks;
            return quiet >= 100; // a second
        },
        120))
        << "the program is still busy";
    const long after = statusKb(program->pid(), "VmRSS");
    const long peak = statusKb(program->pid(), "VmHWM");
    const long anonymousAfter = statusKb(program->pid(), "RssAnon");
    std::printf("resident memory: %ld kB before, at most %ld kB during, %ld kB after; of it "
                "anonymous %ld kB before, %ld kB after\n",
                before, peak, after, anonymousBefore, anonymousAfter);
    if (ResidentSizeTells) {
        EXPECT_LT(peak - before, PeakGrowth) << "resident " << before << " kB before, at most "
                                             << peak << " kB during; stderr: " << program->errors();
        EXPECT_LT(after - before, KeptGrowth) << "resident " << before << " kB before, " << after
                                              << " kB after; stderr: " << program->errors();
    }

    EXPECT_TRUE(face.rolls([&] {
        bare.movePointer(WindowAt.x + RollPicture.x, WindowAt.y + RollPicture.y);
        bare.click(1);
    }));
    bare.movePointer(WindowAt.x + CloseArea.x, WindowAt.y + CloseArea.y);
    bare.click(1);
    EXPECT_EQ(program->waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ProgramUnderAFlood, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == 1 ? std::string("LeftClicks")
                                                 : std::string("RightClicks");
                         });

// A long evening of rolling at a human pace, under the window manager: each
// Enter is one roll, seen as the blank and then a face.  Once the first 50
// have settled what the program keeps for good, the rest cost nothing.
TEST(ProgramRollingAllEvening, KeepsItsResidentMemoryFlat) {
    e2e::Desktop& desktop = e2e::desktop();
    auto program = desktop.start(TUMBALO_PROGRAM);
    const unsigned long die = desktop.findWindow(program->pid());
    ASSERT_NE(die, 0u) << program->errors();
    e2e::DieFace face(desktop, die);
    ASSERT_TRUE(face.waitForFace()) << "no first face";
    const auto origin = desktop.position(die);
    desktop.movePointer(origin[0] + RollPicture.x, origin[1] + RollPicture.y);
    ASSERT_TRUE(face.rolls([&] { desktop.click(1); })) << "no roll by a click";
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop.focus() == die; }));
    constexpr int Rolls = 650, Settled = 50;
    long settled = -1;
    for (int roll = 1; roll <= Rolls; ++roll) {
        ASSERT_TRUE(face.rolls([&] { desktop.key("Return"); })) << "roll " << roll;
        if (roll == Settled)
            settled = statusKb(program->pid(), "VmRSS");
    }
    const long after = statusKb(program->pid(), "VmRSS");
    ASSERT_GT(settled, 0);
    std::printf("resident memory: %ld kB after %d rolls, %ld kB after %d\n", settled, Settled,
                after, Rolls);
    if (ResidentSizeTells) {
        EXPECT_LT(after - settled, 200) << "resident " << settled << " kB after " << Settled
                                        << " rolls, " << after << " kB after " << Rolls;
    }
    desktop.requestClose(die);
    EXPECT_EQ(program->waitForExit(), 0) << program->errors();
}

// Falling behind: a click on the ball whose release is in before the
// program gets to the press (the press and release sent at once, as a busy
// program finds them) is over already.  It rolls, and asks the window
// manager for no move: one asked for then would follow the pointer until
// its cancel came.  The window manager's root is watched for the requests.
TEST(FallingBehind, AClickOverBeforeItsPressIsHandledAsksForNoMove) {
    e2e::Desktop& desktop = e2e::desktop();
    auto program = desktop.start(TUMBALO_PROGRAM);
    const unsigned long die = desktop.findWindow(program->pid());
    ASSERT_NE(die, 0u) << program->errors();
    e2e::DieFace face(desktop, die);
    ASSERT_TRUE(face.waitForFace()) << "no first face";
    Display* watcher = XOpenDisplay(desktop.display().c_str());
    ASSERT_NE(watcher, nullptr);
    const Atom moveResize = XInternAtom(watcher, "_NET_WM_MOVERESIZE", False);
    XSelectInput(watcher, DefaultRootWindow(watcher), SubstructureNotifyMask);
    XSync(watcher, False);
    const auto origin = desktop.position(die);
    desktop.movePointer(origin[0] + Skin.x, origin[1] + Skin.y);
    for (int click = 0; click < 5; ++click) {
        EXPECT_TRUE(face.rolls([&] {
            XTestFakeButtonEvent(watcher, 1, True, CurrentTime);
            XTestFakeButtonEvent(watcher, 1, False, CurrentTime);
            XSync(watcher, False);
        })) << "click "
            << click << " rolled nothing";
    }
    XSync(watcher, False);
    int requests = 0;
    while (XPending(watcher) > 0) {
        XEvent event;
        XNextEvent(watcher, &event);
        if (event.type == ClientMessage && event.xclient.message_type == moveResize &&
            event.xclient.window == die)
            ++requests;
    }
    XCloseDisplay(watcher);
    EXPECT_EQ(requests, 0) << "move requests (and their cancels) for clicks that were over";
    EXPECT_EQ(desktop.position(die), origin);
    desktop.requestClose(die);
    EXPECT_EQ(program->waitForExit(), 0) << program->errors();
}

} // namespace

namespace {

// ---- Fonts fontconfig cannot give -------------------------------------------

// A fontconfig configuration of one font folder without the dialog's
// families gives other fonts: the About dialog opens with them.  One that
// names no font folder has no font at all: the die window shows no text and
// runs as ever, and the About dialog cannot show its text, so the program
// says so on standard error and ends with exit code 1, not by a signal.
TEST(Fonts, WithoutTheDialogsFontsItFallsBackAndWithoutAnyItSaysSoAndEndsWithOne) {
    e2e::Desktop& desktop = e2e::desktop();
    const struct {
        const char* what;
        const char* folder; // none: no font at all
    } cases[] = {
        {"only the TeX Gyre fonts", "/usr/share/texmf/fonts/opentype/public/tex-gyre"},
        {"no font folder", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string scratch = scratchFolder("fonts");
        const std::string config = scratch + "/fonts.conf";
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                              << "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>"
                              << (c.folder ? std::string("<dir>") + c.folder + "</dir>" : "")
                              << "<cachedir>" << scratch << "/cache</cachedir></fontconfig>\n";
        auto program =
            desktop.start(TUMBALO_PROGRAM, {}, {"FONTCONFIG_FILE=" + config, "HOME=" + scratch});
        const unsigned long die = desktop.findWindow(program->pid());
        ASSERT_NE(die, 0u) << program->errors();
        e2e::DieFace face(desktop, die);
        ASSERT_TRUE(face.waitForFace()) << "no first face";
        auto clickOn = [&](Point at) {
            const auto origin = desktop.position(die);
            desktop.movePointer(origin[0] + at.x, origin[1] + at.y);
            desktop.click(1);
        };
        EXPECT_TRUE(face.rolls([&] { clickOn(RollPicture); })) << "a click on the roll picture";

        clickOn(InfoArea);
        if (c.folder) {
            EXPECT_TRUE(e2e::waitUntil([&] {
                const auto windows = desktop.windowsOf(program->pid());
                return windows.size() == 2 &&
                       desktop.viewable(windows[0] == die ? windows[1] : windows[0]);
            })) << "no About dialog; "
                << program->errors();
            EXPECT_EQ(program->waitForExit(0.5), std::nullopt) << program->errors();
            EXPECT_EQ(program->errors(), "");
        } else {
            EXPECT_EQ(program->waitForExit(), std::optional<int>(1));
            ASSERT_TRUE(program->waitStatus().has_value());
            EXPECT_FALSE(WIFSIGNALED(*program->waitStatus())) << "ended by a signal";
            EXPECT_EQ(program->errors(),
                      "tumbalo: fontconfig finds no font at all, not even a fallback for "
                      "\"Arial\", so no text can be shown\n");
        }
        program.reset();
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
}

// ---- The fonts' preparation -------------------------------------------------

// The pointer resting on the About button starts the font libraries'
// preparation on a thread of its own; it only saves time.

// The number of threads of a process.
std::size_t threadsOf(pid_t pid) {
    std::error_code error;
    std::size_t count = 0;
    for (std::filesystem::directory_iterator entry("/proc/" + std::to_string(pid) + "/task", error),
         end;
         !error && entry != end; entry.increment(error))
        ++count;
    return count;
}

// Moves the pointer onto `at` on the die window, and clicks there if asked.
void pointAt(e2e::Desktop& desktop, unsigned long die, Point at, bool click = false) {
    const auto origin = desktop.position(die);
    desktop.movePointer(origin[0] + at.x, origin[1] + at.y);
    if (click)
        desktop.click(1);
}

// fontconfig's start-up stuck (its configuration a FIFO that nobody
// writes, as a stalled network home would hold it): the die's own close
// button ends the program at once all the same.
TEST(FontPreparation, StuckItLetsTheCloseEndTheProgram) {
    e2e::Desktop& desktop = e2e::desktop();
    const std::string scratch = scratchFolder("stuck");
    const std::string fifo = scratch + "/fonts.conf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        auto program =
            desktop.start(TUMBALO_PROGRAM, {}, {"FONTCONFIG_FILE=" + fifo, "HOME=" + scratch});
        const unsigned long die = desktop.findWindow(program->pid());
        ASSERT_NE(die, 0u) << program->errors();
        e2e::DieFace face(desktop, die);
        ASSERT_TRUE(face.waitForFace()) << "no first face";
        pointAt(desktop, die, InfoArea);
        ASSERT_TRUE(e2e::waitUntil([&] { return threadsOf(program->pid()) > 1; }))
            << "no preparation started";
        pointAt(desktop, die, CloseArea, true);
        EXPECT_EQ(program->waitForExit(), 0) << "still running; " << program->errors();
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// No thread to be had (pthread_create refused by a preloaded library, as
// the limit on a user's processes refuses it): the hover shows nothing, the
// die rolls, and the About dialog opens with its fonts loaded then.
TEST(FontPreparation, WithoutAThreadAHoverShowsNothingAndTheDialogOpens) {
    e2e::Desktop& desktop = e2e::desktop();
    const std::string scratch = scratchFolder("nothreads");
    const std::string refusals = scratch + "/refusals";
    const char* asan = std::getenv("ASAN_OPTIONS");
    auto program = desktop.start(
        TUMBALO_PROGRAM, {},
        {"LD_PRELOAD=" NO_THREADS_LIBRARY, "TUMBALO_E2E_REFUSALS=" + refusals,
         // A preloaded library comes before the sanitizer's run time.
         std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    const unsigned long die = desktop.findWindow(program->pid());
    ASSERT_NE(die, 0u) << program->errors();
    e2e::DieFace face(desktop, die);
    ASSERT_TRUE(face.waitForFace()) << "no first face";
    pointAt(desktop, die, InfoArea);
    ASSERT_TRUE(e2e::waitUntil([&] { return std::filesystem::exists(refusals); }))
        << "no thread asked for";
    // Had the hover shown a box, it would hold the die's input.
    EXPECT_TRUE(face.rolls([&] { pointAt(desktop, die, RollPicture, true); }))
        << "a click on the roll picture after the hover";
    pointAt(desktop, die, InfoArea, true);
    EXPECT_TRUE(e2e::waitUntil([&] {
        const auto windows = desktop.windowsOf(program->pid());
        return windows.size() == 2 && desktop.viewable(windows[0] == die ? windows[1] : windows[0]);
    })) << "no About dialog; "
        << program->errors();
    EXPECT_EQ(program->errors(), "");
    desktop.requestClose(die);
    EXPECT_EQ(program->waitForExit(), 0) << program->errors();
    program.reset();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

// Under a tight limit on its address space (ulimit -v) the program ends by
// no signal, whatever the fonts can have: the hover and the click on the
// About button either open the dialog or end the program with exit code 1
// and its reason.  With room enough the dialog opens.  The system's own
// fontconfig configuration is read, but the caches that fontconfig writes
// when it cannot read the system's (it cannot, short of memory) go to a
// scratch folder, not over the system's.
TEST(FontPreparation, UnderATightAddressSpaceTheFontsEndNothingByASignal) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's shadow memory needs more address space than any limit here";
#endif
    e2e::Desktop& desktop = e2e::desktop();
    const std::string scratch = scratchFolder("tight");
    const std::string config = scratch + "/fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n"
                          << "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>"
                          << "<cachedir>" << scratch << "/cache</cachedir>"
                          << "<include>/etc/fonts/fonts.conf</include></fontconfig>\n";
    for (const int megabytes : {12, 14, 16, 20, 24, 28, 32, 36, 40, 48, 256}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        auto program = desktop.start(
            "/usr/bin/prlimit",
            {"--as=" + std::to_string(std::uint64_t(megabytes) << 20), "--", TUMBALO_PROGRAM},
            {"FONTCONFIG_FILE=" + config, "HOME=" + scratch, "XDG_CACHE_HOME=" + scratch});
        const auto endedWithItsReason = [&] {
            ASSERT_TRUE(program->waitStatus().has_value());
            EXPECT_FALSE(WIFSIGNALED(*program->waitStatus()))
                << "ended by signal " << WTERMSIG(*program->waitStatus()) << "; "
                << program->errors();
            EXPECT_EQ(program->waitForExit(0), std::optional<int>(1));
            EXPECT_NE(program->errors().find("tumbalo: "), std::string::npos) << program->errors();
        };
        const unsigned long die = desktop.findWindow(program->pid(), 10);
        if (die == 0) {
            ASSERT_NE(program->waitForExit(), std::nullopt) << "neither a window nor an end";
            endedWithItsReason();
            continue;
        }
        e2e::DieFace face(desktop, die);
        ASSERT_TRUE(face.waitForFace()) << "no first face";
        pointAt(desktop, die, InfoArea);
        pointAt(desktop, die, InfoArea, true);
        bool opened = false;
        ASSERT_TRUE(e2e::waitUntil([&] {
            const auto windows = desktop.windowsOf(program->pid());
            opened = windows.size() == 2 &&
                     desktop.viewable(windows[0] == die ? windows[1] : windows[0]);
            return opened || program->waitForExit(0).has_value();
        })) << "neither a dialog nor an end; "
            << program->errors();
        if (!opened) {
            EXPECT_NE(megabytes, 256) << "no room for the fonts in 256 MiB";
            endedWithItsReason();
            continue;
        }
        desktop.requestClose(die);
        const std::optional<int> code = program->waitForExit();
        ASSERT_TRUE(program->waitStatus().has_value()) << program->errors();
        EXPECT_FALSE(WIFSIGNALED(*program->waitStatus())) << program->errors();
        EXPECT_EQ(code, 0) << program->errors();
    }
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace

// Any client may destroy another's window.  The window system has then
// closed the die window: the program ends as after any close, with exit
// code 0, and neither takes the server for lost nor runs on without a
// window.  The window is destroyed in its first moments and when it has
// long settled, when the program is still reading back what the window
// manager did to it and when it is idle.
TEST(ADestroyedDieWindow, EndsTheProgramAsAClose) {
    e2e::Desktop& desktop = e2e::desktop();
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled, a face shown" : "just found");
        auto program = desktop.start(TUMBALO_PROGRAM);
        const unsigned long die = desktop.findWindow(program->pid());
        ASSERT_NE(die, 0u) << program->errors();
        if (settled) {
            e2e::DieFace face(desktop, die);
            ASSERT_TRUE(face.waitForFace()) << "no first face";
        }
        desktop.destroyWindow(die);
        EXPECT_EQ(program->waitForExit(), 0) << program->errors();
        EXPECT_EQ(program->errors(), "");
    }
}
