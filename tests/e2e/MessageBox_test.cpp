// The program's message boxes on a private X server with openbox, shown by
// box_probe: what they ask of the window manager and what it grants them,
// read back from the server, and their title shown whole in the title bar,
// both with the rig's title bar and with openbox's stock bold title font and
// every button it can draw, which it draws whatever the box asks for.
//
// Whether the title shows whole is read off the screen.  Beside the box the
// test maps a window of its own with the same title, the same requests to
// the window manager and room to spare, and counts in each title bar the
// columns that differ from the bar's background: a title cut short by an
// ellipsis has fewer of them.
#include "tests/e2e/Desktop.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Last: its macros (None, Bool...) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr long FuncMove = 4, FuncClose = 32;
constexpr long DecorBorder = 2, DecorTitle = 8, DecorMenu = 16;

struct CloseDisplay {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// A title bar's layout: the name of a case and openbox's rc file for it
// (empty: the rig's own).
struct TitleBarLayout {
    const char* name;
    const char* windowManagerConfig;
};
void PrintTo(const TitleBarLayout& layout, std::ostream* out) {
    *out << layout.name;
}

class MessageBox : public ::testing::TestWithParam<TitleBarLayout> {
protected:
    void SetUp() override {
        display_.reset(XOpenDisplay(desktop().display().c_str()));
        ASSERT_TRUE(display_) << "no connection to " << desktop().display();
    }
    void TearDown() override {
        if (reference_ != 0)
            XDestroyWindow(display_.get(), reference_);
        XSync(display_.get(), False);
        if (probe_ && probe_->waitForExit(0) == std::nullopt && box_ != 0) {
            desktop().requestClose(box_);
            EXPECT_EQ(probe_->waitForExit(), 0);
        }
    }

    static e2e::Desktop& desktop() {
        if (*GetParam().windowManagerConfig == '\0')
            return e2e::desktop();
        static e2e::Desktop withTheLayout(true, "1280x1024x24", {}, GetParam().windowManagerConfig);
        return withTheLayout;
    }

    // Starts the probe with `arguments` and waits for its box; `owner` is
    // the window it shows first, if any.
    void showBox(const std::vector<std::string>& arguments, bool withOwner) {
        probe_ = desktop().start(BOX_PROBE, arguments);
        const unsigned long first = desktop().findWindow(probe_->pid());
        ASSERT_NE(first, 0u) << "no window; stderr: " << probe_->errors();
        owner_ = withOwner ? first : 0;
        box_ = withOwner ? desktop().findOtherWindow(probe_->pid(), first) : first;
        ASSERT_NE(box_, 0u) << "no box; stderr: " << probe_->errors();
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().frameExtents(box_).has_value(); }));
    }

    Atom atom(const char* name) { return XInternAtom(display_.get(), name, False); }
    std::string nameOf(unsigned long a) {
        char* name = XGetAtomName(display_.get(), Atom(a));
        std::string s = name ? name : "";
        if (name)
            XFree(name);
        return s;
    }
    std::vector<std::string> atomNames(unsigned long window, const char* property) {
        std::vector<std::string> names;
        for (unsigned long a :
             desktop().longProperty(window, property).value_or(std::vector<unsigned long>{}))
            names.push_back(nameOf(a));
        return names;
    }

    // A window of the test's own beside the box, managed by the window
    // manager: the box's title, window type and Motif hints, a fixed size
    // of `width` x 100.
    unsigned long mapReference(int width) {
        Display* d = display_.get();
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(d, DefaultScreen(d));
        const Window w =
            XCreateWindow(d, DefaultRootWindow(d), 20, 600, unsigned(width), 100, 0, CopyFromParent,
                          InputOutput, CopyFromParent, CWBackPixel, &attributes);
        const std::string title = desktop().textProperty(box_, "_NET_WM_NAME").value_or("");
        XChangeProperty(d, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
        XStoreName(d, w, title.c_str());
        for (const char* name : {"_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS"}) {
            std::string type;
            const auto values = desktop().longProperty(box_, name, &type);
            if (!values)
                continue;
            std::vector<long> longs(values->begin(), values->end());
            XChangeProperty(d, w, atom(name), atom(type.c_str()), 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(longs.data()),
                            int(longs.size()));
        }
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PMinSize | PMaxSize | USPosition;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = 100;
        XSetWMNormalHints(d, w, hints);
        XFree(hints);
        XMapWindow(d, w);
        XSync(d, False);
        reference_ = w;
        return w;
    }

    // The columns of the window's title bar that hold its icon, the title's
    // letters or a button.
    int titleColumns(unsigned long window) {
        const std::vector<bool> ink = desktop().titleBar(window).ink;
        return ink.empty() ? -1 : int(std::count(ink.begin(), ink.end(), true));
    }

    // What the box asks of the window manager, and what it grants.
    void expectADialogBoxWithACloseButtonAlone() {
        EXPECT_EQ(atomNames(box_, "_NET_WM_WINDOW_TYPE"),
                  std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
        const std::vector<std::string> states = desktop().netWmState(box_);
        EXPECT_TRUE(std::find(states.begin(), states.end(), "_NET_WM_STATE_MODAL") != states.end())
            << "not modal: " << ::testing::PrintToString(states);

        const auto motif = desktop().longProperty(box_, "_MOTIF_WM_HINTS");
        ASSERT_TRUE(motif) << "no _MOTIF_WM_HINTS";
        ASSERT_GE(motif->size(), 3u);
        EXPECT_EQ((*motif)[0] & 3, 3u) << "functions and decorations given";
        EXPECT_EQ((*motif)[1], unsigned(FuncMove | FuncClose));
        EXPECT_EQ((*motif)[2], unsigned(DecorBorder | DecorTitle | DecorMenu));

        // WM_NORMAL_HINTS: flags, x, y, width, height, min w/h, max w/h...
        const auto hints = desktop().longProperty(box_, "WM_NORMAL_HINTS");
        ASSERT_TRUE(hints);
        ASSERT_GE(hints->size(), 9u);
        constexpr unsigned long PMin = 1 << 4, PMax = 1 << 5;
        EXPECT_EQ((*hints)[0] & (PMin | PMax), PMin | PMax);
        const auto size = desktop().size(box_);
        EXPECT_EQ(std::vector<unsigned long>(hints->begin() + 5, hints->begin() + 9),
                  (std::vector<unsigned long>{unsigned(size[0]), unsigned(size[1]),
                                              unsigned(size[0]), unsigned(size[1])}));

        std::vector<std::string> allowed;
        ASSERT_TRUE(e2e::waitUntil([&] {
            allowed = atomNames(box_, "_NET_WM_ALLOWED_ACTIONS");
            return !allowed.empty();
        })) << "the window manager allows nothing";
        const auto has = [&](const char* action) {
            return std::find(allowed.begin(), allowed.end(), action) != allowed.end();
        };
        EXPECT_TRUE(has("_NET_WM_ACTION_CLOSE")) << ::testing::PrintToString(allowed);
        EXPECT_TRUE(has("_NET_WM_ACTION_MOVE")) << ::testing::PrintToString(allowed);
        // Openbox leaves minimising (by its keys and menu) to every window
        // whatever its Motif functions say; the button goes with the
        // decorations asked for above.
        for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                    "_NET_WM_ACTION_RESIZE"})
            EXPECT_FALSE(has(refused)) << ::testing::PrintToString(allowed);
    }

    // The box's title bar against the reference's, each read while it is
    // the active window.
    void expectTheTitleWhole() {
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == box_; }))
            << "the box is not active";
        int box = -1;
        // Read again until it settles: the frame may still be drawing.
        ASSERT_TRUE(e2e::waitUntil([&] {
            const int now = titleColumns(box_);
            const bool same = now > 0 && now == box;
            box = now;
            return same;
        }));
        const unsigned long reference = mapReference(desktop().size(box_)[0] + 300);
        ASSERT_TRUE(e2e::waitUntil([&] {
            return desktop().frameExtents(reference).has_value() && desktop().viewable(reference);
        }));
        desktop().activate(reference);
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == reference; }));
        int whole = -1;
        ASSERT_TRUE(e2e::waitUntil([&] {
            const int now = titleColumns(reference);
            const bool same = now > 0 && now == whole;
            whole = now;
            return same;
        }));
        EXPECT_EQ(box, whole) << "the title bar of the box, " << desktop().size(box_)[0]
                              << " wide, shows the title cut short";
        XDestroyWindow(display_.get(), reference_);
        XSync(display_.get(), False);
        reference_ = 0;
    }

    std::unique_ptr<Display, CloseDisplay> display_;
    std::unique_ptr<e2e::Program> probe_;
    unsigned long box_ = 0;
    unsigned long owner_ = 0;
    unsigned long reference_ = 0;
};

TEST_P(MessageBox, TheFatalReportIsADialogBoxWithACloseButtonAloneAndItsWholeTitle) {
    showBox({}, false);
    EXPECT_EQ(desktop().textProperty(box_, "_NET_WM_NAME"), "Application Error");
    expectADialogBoxWithACloseButtonAlone();
    expectTheTitleWhole();
    // The close button still closes it.
    desktop().requestClose(box_);
    EXPECT_EQ(probe_->waitForExit(), 0);
}

TEST_P(MessageBox, TheErrorDisplaysBoxIsADialogBoxWithACloseButtonAloneAndItsWholeTitle) {
    for (const char* title : {"Tumbalo", "A program of a longer name than its message"}) {
        SCOPED_TRACE(title);
        showBox({title}, true);
        EXPECT_EQ(desktop().textProperty(box_, "_NET_WM_NAME"), title);
        expectADialogBoxWithACloseButtonAlone();
        expectTheTitleWhole();
        desktop().requestClose(box_);
        EXPECT_EQ(probe_->waitForExit(), 0);
    }
}

// Minimising the box minimises its owner with it; the owner brought back
// brings the box back, with the keyboard: Enter dismisses it.
TEST_P(MessageBox, TheErrorDisplaysBoxBroughtBackTakesTheKeyboard) {
    showBox({"Tumbalo"}, true);
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == box_; }))
        << "the box is not active";
    desktop().iconify(box_);
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().wmState(box_) == 3; }))
        << "the box is not minimised";
    desktop().activate(owner_);
    ASSERT_TRUE(e2e::waitUntil([&] {
        return desktop().wmState(box_) == 1 && desktop().wmState(owner_) == 1 &&
               desktop().viewable(box_);
    })) << "the box is not back";
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == box_; }))
        << "the box brought back has not the keyboard";
    desktop().key("Return");
    EXPECT_EQ(probe_->waitForExit(), 0) << "Enter did not dismiss the box";
}

INSTANTIATE_TEST_SUITE_P(, MessageBox,
                         ::testing::Values(TitleBarLayout{"TheRigsTitleBar", ""},
                                           TitleBarLayout{"EveryButtonAndABoldTitle",
                                                          TUMBALO_OPENBOX_BUTTONS_RC}),
                         [](const auto& layout) { return std::string(layout.param.name); });

} // namespace
