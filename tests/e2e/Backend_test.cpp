// The X11 backend seen from outside: backend_probe runs on a private Xvfb
// with openbox, and the tests read back what the X server says it shows.
#include "tests/e2e/AwaitEvent.h"
#include "tests/e2e/Desktop.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <sys/wait.h>
#include <vector>

// Last: its macros (None, Bool...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

namespace {

using e2e::awaitEvent;

constexpr int Left = 356;
constexpr int Top = 219;
constexpr std::uint32_t Background = 0x3366cc;

class Backend : public ::testing::Test {
protected:
    void SetUp() override {
        probe_ = desktop().start(BACKEND_PROBE);
        window_ = desktop().findWindow(probe_->pid());
        ASSERT_NE(window_, 0u) << "no probe window; it printed "
                               << ::testing::PrintToString(probe_->lines())
                               << " and on stderr: " << probe_->errors();
        ASSERT_TRUE(probe_->waitForLine("paint")) << probe_->errors();
    }

    static e2e::Desktop& desktop() { return e2e::desktop(); }

    // The screen pixel at client point x, y, once it settles on `expected`.
    std::uint32_t pixelAt(int x, int y, std::uint32_t expected) {
        e2e::waitUntil([&] { return desktop().pixel(Left + x, Top + y) == expected; });
        return desktop().pixel(Left + x, Top + y);
    }

    // Makes the probe the active window, by a click if the window manager
    // did not focus it on its own.
    void activate() {
        if (!probe_->waitForLine("active", 5)) {
            desktop().movePointer(Left + 150, Top + 100);
            desktop().click(1);
            ASSERT_TRUE(probe_->waitForLine("active"));
        }
    }

    std::ptrdiff_t count(const std::string& line) {
        auto lines = probe_->lines();
        return std::count(lines.begin(), lines.end(), line);
    }

    std::ptrdiff_t lineIndex(const std::string& line) {
        auto lines = probe_->lines();
        auto found = std::find(lines.begin(), lines.end(), line);
        return found == lines.end() ? -1 : found - lines.begin();
    }

    std::unique_ptr<e2e::Program> probe_;
    unsigned long window_ = 0;
};

TEST_F(Backend, ServerReportsTheShapeThatWasSetForDrawingAndInput) {
    const std::vector<e2e::Box> expected{
        {20, 0, 160, 40}, {0, 40, 90, 120}, {110, 40, 89, 120}, {40, 160, 120, 40}};
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Bounding), expected);
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Input), expected);
}

// The server refuses a shape whose rectangles are not in the y-x banded
// order they are sent as.  The refusal, an error of a request the backend
// sends through XCB, is said on standard error as Xlib's handler says those
// of Xlib's requests, once for the bounding shape and once for the input
// shape, and the window keeps the shape it had.
TEST_F(Backend, ARefusedRequestSentThroughXcbIsSaidAsXlibsAre) {
    activate();
    desktop().key("s");
    ASSERT_TRUE(probe_->waitForLine("unbanded shape asked for")) << probe_->errors();
    Display* display = XOpenDisplay(desktop().display().c_str());
    ASSERT_NE(display, nullptr);
    int shape = 0, firstEvent = 0, firstError = 0;
    ASSERT_TRUE(XQueryExtension(display, "SHAPE", &shape, &firstEvent, &firstError));
    XCloseDisplay(display);
    const std::string said = "tumbalo: X error BadMatch (invalid parameter attributes) (request " +
                             std::to_string(shape) + ".1)\n";
    const auto times = [&] {
        const std::string errors = probe_->errors();
        int found = 0;
        for (auto at = errors.find(said); at != std::string::npos; at = errors.find(said, at + 1))
            ++found;
        return found;
    };
    EXPECT_TRUE(e2e::waitUntil([&] { return times() == 2; })) << probe_->errors();
    const std::vector<e2e::Box> kept{
        {20, 0, 160, 40}, {0, 40, 90, 120}, {110, 40, 89, 120}, {40, 160, 120, 40}};
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Bounding), kept);
    EXPECT_EQ(desktop().shape(window_, e2e::ShapeKind::Input), kept);
    desktop().requestClose(window_);
    EXPECT_EQ(probe_->waitForExit(), 0) << probe_->errors();
    EXPECT_EQ(times(), 2) << probe_->errors();
}

TEST_F(Backend, PaintedPixelsShowInsideTheShapeOnly) {
    struct Case {
        int x, y;
        std::uint32_t colour;
        const char* what;
    };
    const Case cases[] = {
        {50, 100, Background, "the fill"},
        {35, 15, Background, "an alpha-0 pixel of a picture leaves the fill"},
        {45, 15, 0x00ff00, "an opaque pixel of a picture"},
        {70, 8, Background, "a key-coloured pixel of a keyed picture leaves the fill"},
        {70, 20, 0x0000ff, "another pixel of a keyed picture"},
        {120, 100, 0xff00ff, "a line's first end"},
        {180, 100, 0xff00ff, "a line's last end"},
        {181, 100, Background, "just past the line"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelAt(c.x, c.y, c.colour), c.colour) << c.what << " at " << c.x << "," << c.y;
    }
    // Outside the shape the screen beneath shows, never the window's colour.
    for (auto [x, y] : {std::pair{10, 10}, {100, 100}, {185, 5}, {20, 190}}) {
        EXPECT_NE(desktop().pixel(Left + x, Top + y), Background) << "at " << x << "," << y;
    }
}

TEST_F(Backend, TextIsDrawnAntiAliased) {
    // "Probe" in bold black at 120,60: dark pixels, and pixels between the
    // text colour and the fill at the edges of the glyphs.
    ASSERT_TRUE(
        e2e::waitUntil([&] { return desktop().pixel(Left + 50, Top + 100) == Background; }));
    auto box = desktop().pixels({Left + 120, Top + 60, 50, 20});
    auto dark = std::count_if(box.begin(), box.end(), [](std::uint32_t p) { return p == 0; });
    auto between = std::count_if(box.begin(), box.end(),
                                 [](std::uint32_t p) { return p != 0 && p != Background; });
    EXPECT_GT(dark, 20);
    EXPECT_GT(between, 20);
}

TEST_F(Backend, FramelessWindowStandsAtItsDesignedPlace) {
    std::optional<std::array<long, 4>> extents;
    ASSERT_TRUE(
        e2e::waitUntil([&] { return (extents = desktop().frameExtents(window_)).has_value(); }));
    EXPECT_EQ(*extents, (std::array<long, 4>{0, 0, 0, 0}));
    EXPECT_EQ(desktop().position(window_), (std::array<int, 2>{Left, Top}));
}

TEST_F(Backend, CloseRequestEndsTheProgramWithExitCodeZero) {
    desktop().requestClose(window_);
    EXPECT_EQ(probe_->waitForExit(), 0) << probe_->errors();
    EXPECT_GE(lineIndex("close"), 0);
}

// An event XCB has already read into its queue is not seen by a wait on
// the socket: the loop must find it before it sleeps, or the program sits
// on it (here a close request, elsewhere a click) until something else
// comes.
TEST_F(Backend, AnEventThatComesJustAsTheLoopGoesToSleepIsHandledAtOnce) {
    activate();
    ASSERT_TRUE(probe_->waitForLine("tick")); // no timer left to wake the loop
    desktop().key("l");
    ASSERT_TRUE(probe_->waitForLine("late close sent")) << probe_->errors();
    EXPECT_TRUE(probe_->waitForLine("close")) << "the close request waits in XCB's queue";
    EXPECT_EQ(probe_->waitForExit(), 0) << probe_->errors();
}

TEST_F(Backend, PointerShowsTheCursorOfTheAreaUnderIt) {
    struct Case {
        int x, y;
        const char* cursor;
    };
    for (const Case& c : {Case{40, 100, "hand2"}, Case{150, 100, "left_ptr"},
                          Case{89, 159, "hand2"}, Case{130, 20, "left_ptr"}}) {
        desktop().movePointer(Left + c.x, Top + c.y);
        EXPECT_TRUE(e2e::waitUntil([&] { return desktop().cursorName() == c.cursor; }))
            << "at " << c.x << "," << c.y << " the cursor is " << desktop().cursorName();
    }
}

TEST_F(Backend, MinimizeMakesTheWindowIconic) {
    activate();
    desktop().key("m");
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 3; }));
    auto state = desktop().netWmState(window_);
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_HIDDEN"), state.end());
    EXPECT_TRUE(probe_->waitForLine("state minimized"));
}

TEST_F(Backend, FirstTimerTickComesAfterTheFirstPaint) {
    ASSERT_TRUE(probe_->waitForLine("tick"));
    EXPECT_LT(lineIndex("paint"), lineIndex("tick"));
}

TEST_F(Backend, QuickPressesPairIntoDoublesAndTheWheelTurns) {
    desktop().movePointer(Left + 150, Top + 100);
    // One click after the other, as a hand would: each waits for the last.
    for (int i = 1; i <= 3; ++i) {
        desktop().press(1);
        ASSERT_TRUE(e2e::waitUntil([&] {
            const auto lines = probe_->lines();
            return count("up left 150 100") == i - 1 &&
                   std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                       return l.starts_with("down left");
                   }) == i;
        })) << ::testing::PrintToString(probe_->lines());
        desktop().release(1);
        ASSERT_TRUE(e2e::waitUntil([&] { return count("up left 150 100") == i; }))
            << ::testing::PrintToString(probe_->lines());
    }
    desktop().click(4);
    desktop().click(5);
    desktop().click(3);
    ASSERT_TRUE(probe_->waitForLine("down right 150 100 once"))
        << ::testing::PrintToString(probe_->lines());
    std::vector<std::string> seen;
    for (const std::string& line : probe_->lines()) {
        if (line.starts_with("down ") || line.starts_with("wheel ")) {
            seen.push_back(line);
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"down left 150 100 once", "down left 150 100 twice",
                                              "down left 150 100 once", "wheel 1", "wheel -1",
                                              "down right 150 100 once"}));
}

// Each stroke is a key, then the character the desktop makes of it (a
// modifier's own press is a key of its own, typing nothing).  Each case ends
// with a plain "x", so that a character that should not come would show
// before that one's.
TEST_F(Backend, KeysArriveAsAKeyThenTheCharacterItTypes) {
    activate();
    struct Case {
        const char* keysym;
        const char* modifier; // held around the key, or none
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Return", nullptr, {"key 1", "character 13"}},
        {"KP_Enter", nullptr, {"key 1", "character 13"}},
        {"Return", "Control_L", {"key 0", "key 1", "character 10"}},
        {"Return", "Alt_L", {"key 0", "key 1", "system character 13"}},
        {"m", "Control_L", {"key 0", "key 0", "character 13"}},
        {"j", "Control_L", {"key 0", "key 0", "character 10"}},
        {"BackSpace", nullptr, {"key 0", "character 8"}},
        {"BackSpace", "Control_L", {"key 0", "key 0", "character 127"}},
        {"Escape", nullptr, {"key 2", "character 27"}},
        {"space", nullptr, {"key 3", "character 32"}},
        {"Tab", nullptr, {"key 4", "character 9"}},
        {"a", nullptr, {"key 0", "character 97"}},
        {"Left", nullptr, {"key 5"}},
        {"Shift_L", nullptr, {"key 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modifier ? c.modifier : "") + " " + c.keysym);
        const std::size_t from = probe_->lines().size();
        if (c.modifier) {
            desktop().keyDown(c.modifier);
        }
        desktop().key(c.keysym);
        if (c.modifier) {
            desktop().keyUp(c.modifier);
        }
        desktop().key("x");
        std::vector<std::string> seen;
        ASSERT_TRUE(e2e::waitUntil([&] {
            const std::vector<std::string> lines = probe_->lines();
            seen.assign(lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end());
            std::erase_if(seen, [](const std::string& l) {
                return l == "active" || l == "inactive" || l == "tick";
            });
            return std::find(seen.begin(), seen.end(), "character 120") != seen.end();
        })) << ::testing::PrintToString(probe_->lines());
        std::vector<std::string> expected = c.lines;
        expected.insert(expected.end(), {"key 0", "character 120"});
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(Backend, DisabledWindowTakesNoInputButTellsOfPresses) {
    activate();
    ASSERT_TRUE(probe_->waitForLine("tick")); // the one tick, out of the way of the count below
    desktop().key("d");
    ASSERT_TRUE(probe_->waitForLine("disabled"));
    desktop().key("x");                           // dropped
    desktop().movePointer(Left + 150, Top + 100); // dropped
    desktop().click(1); // told, and the probe enables again before the release
    // The window manager holds the pointer's events while it looks at a
    // click (keys pass meanwhile): type on only once the click is through.
    ASSERT_TRUE(probe_->waitForLine("up left 150 100"))
        << ::testing::PrintToString(probe_->lines());
    desktop().key("y");
    ASSERT_TRUE(probe_->waitForLine("character 121")) << ::testing::PrintToString(probe_->lines());
    auto lines = probe_->lines();
    auto disabled = std::find(lines.begin(), lines.end(), "disabled");
    std::vector<std::string> after(disabled + 1, lines.end());
    std::erase_if(after, [](const std::string& l) { return l == "active" || l == "inactive"; });
    EXPECT_EQ(after, (std::vector<std::string>{"pressed while disabled", "up left 150 100", "key 0",
                                               "character 121"}));
}

TEST_F(Backend, PressOnTheBottomBandMovesTheWindowWithThePointer) {
    const int x = Left + 100, y = Top + 180;
    desktop().movePointer(x, y);
    desktop().press(1);
    ASSERT_TRUE(probe_->waitForLine("down left 100 180 once"));
    // The window manager takes over once it has the pointer: nudge until the
    // window follows, then go to the end.
    int nudge = 0;
    bool follows = e2e::waitUntil([&] {
        ++nudge;
        desktop().movePointer(x + 10 + nudge % 2, y + 10);
        return desktop().position(window_)[0] != Left;
    });
    desktop().movePointer(x + 60, y + 40);
    EXPECT_TRUE(follows);
    EXPECT_TRUE(e2e::waitUntil([&] {
        return desktop().position(window_) == std::array<int, 2>{Left + 60, Top + 40};
    })) << desktop().position(window_)[0]
        << "," << desktop().position(window_)[1];
    desktop().release(1);
}

TEST_F(Backend, WindowsFontNamesResolveToLiberationSans) {
    auto lines = probe_->lines();
    auto extentOf = [&](const std::string& family) {
        for (const std::string& line : lines) {
            if (line.starts_with("extent " + family + " ")) {
                return line.substr(7 + family.size() + 1);
            }
        }
        return std::string("missing");
    };
    std::string liberation = extentOf("Liberation Sans");
    EXPECT_TRUE(liberation.ends_with(" 13")) << liberation; // ascent 10 + descent 3 at 11 px
    EXPECT_EQ(extentOf("Arial"), liberation);
    EXPECT_EQ(extentOf("MS Sans Serif"), liberation);
}

TEST(BackendServerLoss, ProgramEndsWithExitCodeOneAndSaysWhy) {
    e2e::Desktop bare(false);
    auto probe = bare.start(BACKEND_PROBE);
    ASSERT_NE(bare.findWindow(probe->pid()), 0u) << probe->errors();
    ASSERT_TRUE(probe->waitForLine("paint"));
    bare.killServer();
    EXPECT_EQ(probe->waitForExit(), 1);
    ASSERT_TRUE(probe->waitStatus().has_value());
    EXPECT_TRUE(WIFEXITED(*probe->waitStatus())) << "ended by a signal";
    EXPECT_FALSE(WCOREDUMP(*probe->waitStatus()));
    EXPECT_NE(
        probe->errors().find("lost the connection to the X server on display " + bare.display()),
        std::string::npos)
        << probe->errors();
}

// The core requests of two opcodes that one client sends, as the server's
// RECORD extension reports them, counted per opcode.
class RequestCount {
public:
    // `client`: any resource of the client (its window).
    RequestCount(const std::string& display, unsigned long client, std::uint8_t first,
                 std::uint8_t second)
        : control_(XOpenDisplay(display.c_str())), data_(XOpenDisplay(display.c_str())),
          first_(first), second_(second) {
        if (!control_ || !data_)
            return;
        XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
        ranges[0]->core_requests = {first, first};
        ranges[1]->core_requests = {second, second};
        XRecordClientSpec recorded = client;
        context_ = XRecordCreateContext(control_, 0, &recorded, 1, ranges, 2);
        XFree(ranges[0]);
        XFree(ranges[1]);
        XSync(control_, False);
        if (context_ && XRecordEnableContextAsync(data_, context_, intercepted,
                                                  reinterpret_cast<XPointer>(this)))
            e2e::waitUntil([&] {
                take();
                return started_;
            });
    }
    ~RequestCount() {
        if (context_) {
            XRecordDisableContext(control_, context_);
            XRecordFreeContext(control_, context_);
            XSync(control_, False);
        }
        if (data_)
            XCloseDisplay(data_);
        if (control_)
            XCloseDisplay(control_);
    }
    RequestCount(const RequestCount&) = delete;
    RequestCount& operator=(const RequestCount&) = delete;

    bool recording() { return started_; }
    // Of the first opcode, and of the second, recorded so far.
    std::array<int, 2> counts() {
        take();
        return counts_;
    }

private:
    // Reads what has come, which hands it to intercepted().  The server
    // holds what it records until it next writes to any client: a round
    // trip of the control connection has it write.
    void take() {
        XSync(control_, False);
        XPending(data_);
        XRecordProcessReplies(data_);
    }
    static void intercepted(XPointer closure, XRecordInterceptData* data) {
        auto* self = reinterpret_cast<RequestCount*>(closure);
        if (data->category == XRecordStartOfData)
            self->started_ = true;
        if (data->category == XRecordFromClient && data->data_len > 0) {
            const std::uint8_t opcode = data->data[0];
            if (opcode == self->first_)
                ++self->counts_[0];
            else if (opcode == self->second_)
                ++self->counts_[1];
        }
        XRecordFreeData(data);
    }

    Display* control_;
    Display* data_;
    std::uint8_t first_, second_;
    XRecordContext context_ = 0;
    bool started_ = false;
    std::array<int, 2> counts_{};
};

// Without a window manager a press on an inactive window gives it the
// keyboard focus; with one, that is the window manager's to do.  Here a
// window manager comes and goes while the probe runs: another connection
// takes the screen's WM_S0 selection, as a window manager starting does,
// then goes, by destroying the selection's window or by closing its
// connection.  After each change a press does what the window manager now
// running, or none, leaves to the program.  Whether a press gave the focus
// is looked at once the pointer's next shape shows: the probe sets it after
// it has handled the press.
TEST(BackendWithoutWindowManager, APressGivesTheFocusOnlyWhileNoWindowManagerRuns) {
    e2e::Desktop bare(false);
    auto probe = bare.start(BACKEND_PROBE);
    const unsigned long window = bare.findWindow(probe->pid());
    ASSERT_NE(window, 0u) << probe->errors();
    ASSERT_TRUE(probe->waitForLine("paint")) << probe->errors();
    bare.movePointer(Left + 150, Top + 100);
    // Pressed, released, and with the pointer moved over the hand area and
    // back, seen through.
    const auto clickAndSettle = [&] {
        bare.click(1);
        bare.movePointer(Left + 40, Top + 100);
        EXPECT_TRUE(e2e::waitUntil([&] { return bare.cursorName() == "hand2"; }));
        bare.movePointer(Left + 150, Top + 100);
        EXPECT_TRUE(e2e::waitUntil([&] { return bare.cursorName() == "left_ptr"; }));
    };
    clickAndSettle();
    EXPECT_EQ(bare.focus(), window) << "no window manager yet";
    for (const bool closesItsConnection : {false, true}) {
        SCOPED_TRACE(closesItsConnection ? "the window manager's connection closes"
                                         : "the window manager's selection window goes");
        Display* manager = XOpenDisplay(bare.display().c_str());
        ASSERT_NE(manager, nullptr);
        const Window owner =
            XCreateSimpleWindow(manager, DefaultRootWindow(manager), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(manager, XInternAtom(manager, "WM_S0", False), owner, CurrentTime);
        XSync(manager, False);
        bare.setFocus(0);
        clickAndSettle();
        EXPECT_NE(bare.focus(), window) << "the press took the focus from the window manager";
        if (closesItsConnection) {
            XCloseDisplay(manager);
        } else {
            XDestroyWindow(manager, owner);
            XSync(manager, False);
        }
        bare.setFocus(0);
        clickAndSettle();
        EXPECT_EQ(bare.focus(), window) << "the window manager has gone";
        if (!closesItsConnection)
            XCloseDisplay(manager);
    }
    EXPECT_EQ(probe->errors(), "");
}

// Presses on an inactive window ask the server nothing to learn whether a
// window manager runs: the probe's requests are watched through RECORD for
// the selection owner's, while ten presses each give it the focus (no
// window manager runs).  Its request for the pointer's shape over the hand
// area, sent after it has handled them, marks the end.
TEST(BackendWithoutWindowManager, APressOnAnInactiveWindowAsksTheServerNothing) {
    e2e::Desktop bare(false);
    auto probe = bare.start(BACKEND_PROBE);
    const unsigned long window = bare.findWindow(probe->pid());
    ASSERT_NE(window, 0u) << probe->errors();
    ASSERT_TRUE(probe->waitForLine("tick")) << probe->errors(); // settled: painted, ticking
    RequestCount requests(bare.display(), window, X_GetSelectionOwner, X_ChangeWindowAttributes);
    ASSERT_TRUE(requests.recording()) << "the server records nothing";
    bare.movePointer(Left + 150, Top + 100);
    for (int press = 0; press < 10; ++press) {
        bare.setFocus(0);
        bare.click(1);
        EXPECT_TRUE(e2e::waitUntil([&] { return bare.focus() == window; })) << "press " << press;
    }
    const int marks = requests.counts()[1];
    bare.movePointer(Left + 40, Top + 100);
    ASSERT_TRUE(e2e::waitUntil([&] { return requests.counts()[1] > marks; }))
        << "no pointer shape asked for";
    EXPECT_EQ(requests.counts()[0], 0) << "selection owners asked for";
}

// The frame the window manager tells is the frame the window has, each time
// it changes it: none before it tells one, its first, another, none again
// once it takes it away.  The test's own connection is the window manager,
// as below; each "f" typed after a change asks the probe for the frame.
TEST(BackendFrame, IsTheOneTheWindowManagerToldLast) {
    e2e::Desktop bare(false);
    Display* wm = XOpenDisplay(bare.display().c_str());
    ASSERT_NE(wm, nullptr);
    XSelectInput(wm, DefaultRootWindow(wm), SubstructureRedirectMask);
    XSync(wm, False);
    auto probe = bare.start(BACKEND_PROBE, {"--decorated"});
    Window window = 0;
    awaitEvent(wm, MapRequest, [&](const XEvent& e) {
        window = e.xmaprequest.window;
        return true;
    });
    ASSERT_NE(window, 0ul) << "no map request; stderr: " << probe->errors();
    XMapWindow(wm, window);
    XSync(wm, False);
    ASSERT_TRUE(probe->waitForLine("paint")) << probe->errors();
    bare.setFocus(window);

    const Atom frameExtents = XInternAtom(wm, "_NET_FRAME_EXTENTS", False);
    const struct {
        std::optional<std::array<long, 4>> told; // left, right, top, bottom
        const char* said;
    } steps[] = {
        {std::nullopt, "frame none"},
        {std::array<long, 4>{4, 4, 23, 4}, "frame 4 23 4 4"},
        {std::array<long, 4>{1, 2, 3, 5}, "frame 1 3 2 5"},
        {std::nullopt, "frame none"},
    };
    int asked = 0;
    // Asks the probe for its frame and waits until it has said it.
    const auto frameSaid = [&] {
        bare.key("f");
        ++asked;
        return e2e::waitUntil([&] {
            const auto lines = probe->lines();
            return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                       return line.starts_with("frame ");
                   }) == asked;
        });
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.said);
        if (step.told)
            XChangeProperty(wm, window, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(step.told->data()), 4);
        else
            XDeleteProperty(wm, window, frameExtents);
        XSync(wm, False);
        ASSERT_TRUE(frameSaid()) << ::testing::PrintToString(probe->lines());
        const auto lines = probe->lines();
        const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
            return line.starts_with("frame ");
        });
        EXPECT_EQ(*last, step.said);
    }
    // Asked for again with no change, it is not read again: the probe sends
    // no property request for the next looks.
    {
        RequestCount requests(bare.display(), window, X_GetProperty, X_GetProperty);
        ASSERT_TRUE(requests.recording()) << "the server records nothing";
        for (int look = 0; look < 3; ++look)
            ASSERT_TRUE(frameSaid());
        EXPECT_EQ(requests.counts()[0], 0) << "properties read";
    }
    XCloseDisplay(wm);
}

// A decorated window made for an outer size fits its client area to the
// frame the window manager tells, but not to the frame of a maximised or
// full-screen window: the window manager restores the window to the size it
// had then.  The test's own connection is the window manager (it redirects
// the root's children): before the probe can read the frame, the window is
// in that state with that state's frame; once the probe has painted (so it
// has taken in the frame), the window goes back to normal with its normal
// frame, and the first size the probe asks for is the outer size less that.
struct FramedState {
    const char* name;
    std::vector<const char*> states;
    std::array<long, 4> frame; // left, right, top, bottom
};

void PrintTo(const FramedState& c, std::ostream* out) {
    *out << c.name;
}

class OuterSizeFit : public ::testing::TestWithParam<FramedState> {};

TEST_P(OuterSizeFit, WaitsForTheFrameOfTheNormalWindow) {
    const FramedState& c = GetParam();
    e2e::Desktop bare(false);
    Display* wm = XOpenDisplay(bare.display().c_str());
    ASSERT_NE(wm, nullptr);
    XSelectInput(wm, DefaultRootWindow(wm), SubstructureRedirectMask);
    XSync(wm, False);
    auto probe = bare.start(BACKEND_PROBE, {"--decorated"});
    // Every client size the probe asks for, in order.
    std::vector<std::array<int, 2>> asked;
    auto sizeAsked = [&](const XEvent& e) {
        if (e.xconfigurerequest.value_mask & (CWWidth | CWHeight))
            asked.push_back({e.xconfigurerequest.width, e.xconfigurerequest.height});
        return false;
    };
    Window window = 0;
    awaitEvent(wm, MapRequest, [&](const XEvent& e) {
        window = e.xmaprequest.window;
        return true;
    });
    ASSERT_NE(window, 0ul) << "no map request; stderr: " << probe->errors();

    const Atom netWmState = XInternAtom(wm, "_NET_WM_STATE", False);
    const Atom frameExtents = XInternAtom(wm, "_NET_FRAME_EXTENTS", False);
    std::vector<Atom> states;
    for (const char* state : c.states)
        states.push_back(XInternAtom(wm, state, False));
    XChangeProperty(wm, window, netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), int(states.size()));
    XChangeProperty(wm, window, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(c.frame.data()), 4);
    XMapWindow(wm, window);
    XSync(wm, False);
    ASSERT_TRUE(probe->waitForLine("paint")) << probe->errors();

    const std::array<long, 4> normal{4, 4, 23, 4};
    XChangeProperty(wm, window, netWmState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    XChangeProperty(wm, window, frameExtents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normal.data()), 4);
    XSync(wm, False);
    awaitEvent(wm, ConfigureRequest, [&](const XEvent& e) {
        sizeAsked(e);
        return !asked.empty();
    });
    using Sizes = std::vector<std::array<int, 2>>;
    EXPECT_EQ(asked, (Sizes{{241 - 4 - 4, 200 - 23 - 4}}));
    XCloseDisplay(wm);
}

INSTANTIATE_TEST_SUITE_P(
    , OuterSizeFit,
    ::testing::Values(FramedState{"Maximised",
                                  {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"},
                                  {1, 1, 23, 2}},
                      FramedState{"FullScreen", {"_NET_WM_STATE_FULLSCREEN"}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FramedState>& p) { return std::string(p.param.name); });

} // namespace
