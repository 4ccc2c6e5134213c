// The built program's About dialog on a private X server with openbox,
// opened from the die window's information button and read back from the
// server: its frame and title, its texts as pixels, its links as the
// desktop handler sees them, the keys that close it, its scroll bars; and
// at twice the density the layout was made at.
//
// The desktop handler is a stand-in `xdg-open`, first on the program's PATH,
// that writes each argument it gets as one line "[argument]" to a file the
// test reads; the brackets show a trailing blank.  The labels' boxes are
// measured with the program's own backend on the same server, as the
// program measures them.
#include "forms/Picture.h"
#include "forms/Scale.h"
#include "platform/x11/X11.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieFace.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

// Last: its macros (None, Bool...) would break the headers above.
#include <X11/Xlib.h>

namespace {

using diewindow::InfoArea;
using diewindow::Skin;
using diewindow::WindowAt;

constexpr std::uint32_t BtnFace = 0xF0F0F0;
constexpr std::uint32_t Red = 0xFF0000;
constexpr std::uint32_t Navy = 0x000080;
constexpr std::uint32_t Blue = 0x0000FF;

const std::string MakerEmail = TUMBALO_MAKER_EMAIL;
const std::string MakerWeb = TUMBALO_MAKER_WEB;

// A label of fixed text as the layout designs it.
struct Label {
    const char* name;
    int left, top;
    int width, height; // designed
    const char* text;
    platform::Font font;
    std::uint32_t colour;
};

const platform::Font Dialog{"MS Sans Serif", -11};
const Label FixedLabels[] = {
    {"labelNazevProgramu", 48, 5, 115, 22, "Tumbalo", {"Arial", -19, true}, Red},
    {"labelVerze", 48, 32, 37, 16, "Verze", {"Arial", -13, true}, Navy},
    {"labelVerze1", 110, 32, 25, 16, "1.01", {"Arial", -13, true}, Navy},
    {"labelDokoncenoPriv", 108, 48, 60, 13, "28. 12. 2002", Dialog, 0},
    {"labelDokonceno", 48, 48, 56, 13,
     "Dokon\xC4\x8D"
     "eno",
     Dialog, 0},
    {"labelMadeInCzechRepPriv", 48, 60, 116, 13, "Made in Czech Republic", Dialog, 0},
    {"labelEmail", 40, 80, 28, 13, "E-mail", Dialog, 0},
    {"labelWWW", 40, 96, 24, 13, "www", Dialog, 0},
};

struct Box {
    int left, top, right, bottom; // right and bottom exclusive
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    Box grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};

// The program's own measure of a text on this server.
platform::Size measure(const std::string& text, const platform::Font& font) {
    static std::unique_ptr<platform::Platform> backend = [] {
        setenv("DISPLAY", e2e::desktop().display().c_str(), 1);
        return platform::x11::createPlatform();
    }();
    return backend->textExtent(text, font);
}

Box boxOf(const Label& label) {
    const platform::Size size = measure(label.text, label.font);
    return {label.left, label.top, label.left + size.width, label.top + size.height};
}

class AboutDialog : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tumbalo-about-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        scratch_ = pattern;
        opened_ = scratch_ + "/opened";
        program_ = desktop().start(TUMBALO_PROGRAM, {}, {"PATH=" + programPath()});
        die_ = desktop().findWindow(program_->pid());
        ASSERT_NE(die_, 0u) << "no die window; stderr: " << program_->errors();
        face_.emplace(desktop(), die_);
        ASSERT_TRUE(face_->waitForFace()) << "no first face";
        const auto shown = face_->face();
        ASSERT_TRUE(shown) << "the face went";
        shown_ = *shown;
        open();
    }
    void TearDown() override {
        if (die_ != 0 && program_->waitForExit(0) == std::nullopt) {
            // Close the dialog first, as a user would.
            if (about_ != 0 && desktop().viewable(about_)) {
                desktop().requestClose(about_);
                e2e::waitUntil([&] { return !desktop().viewable(about_); });
            }
            desktop().requestClose(die_);
            program_->waitForExit();
        }
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
    }

    static e2e::Desktop& desktop() { return e2e::desktop(); }

    // The program's PATH: the stand-in handler's folder first, then the
    // test's own.
    virtual std::string programPath() {
        writeHandler(scratch_, 0, 0755);
        const char* path = std::getenv("PATH");
        return scratch_ + ":" + (path ? path : "/usr/bin:/bin");
    }
    // A stand-in handler in `folder` that records its arguments and ends
    // with `status`.
    void writeHandler(const std::string& folder, int status, mode_t mode) {
        const std::string handler = folder + "/xdg-open";
        {
            std::ofstream script(handler);
            script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> '" << opened_
                   << "'; done\nexit " << status << "\n";
        }
        chmod(handler.c_str(), mode);
    }

    // Clicks the information button and waits for the dialog to show its
    // program name.
    void open() {
        desktop().movePointer(WindowAt.x + InfoArea.x, WindowAt.y + InfoArea.y);
        desktop().click(1);
        about_ = desktop().findOtherWindow(program_->pid(), die_);
        ASSERT_NE(about_, 0u) << "no About dialog";
        ASSERT_TRUE(e2e::waitUntil([&] {
            const auto origin = desktop().position(about_);
            const auto name = desktop().pixels({origin[0] + 48, origin[1] + 5, 115, 22});
            return std::find(name.begin(), name.end(), Red) != name.end();
        })) << "the dialog shows no name";
    }

    // The dialog's client area as the screen shows it, row by row.
    struct Shot {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    };
    Shot shot() {
        const auto origin = desktop().position(about_);
        const platform::Size size = clientSize(about_);
        Shot s{size.width, size.height, {}};
        s.pixels = desktop().pixels({origin[0], origin[1], size.width, size.height});
        if (s.pixels.size() != std::size_t(size.width * size.height))
            s.pixels.assign(std::size_t(size.width * size.height), 0);
        return s;
    }
    std::uint32_t at(int x, int y) {
        const auto origin = desktop().position(about_);
        return desktop().pixel(origin[0] + x, origin[1] + y);
    }
    void clickAt(int x, int y, int button = 1) {
        const auto origin = desktop().position(about_);
        desktop().movePointer(origin[0] + x, origin[1] + y);
        desktop().click(button);
    }

    // The window's size as the server has it.
    platform::Size clientSize(unsigned long window) {
        if (!display_)
            display_.reset(XOpenDisplay(desktop().display().c_str()));
        XWindowAttributes a{};
        if (!display_ || !XGetWindowAttributes(display_.get(), window, &a))
            return {};
        return {a.width, a.height};
    }
    // Asks for a new client size, as the user's sizing through the window
    // manager ends.
    void resize(unsigned long window, int width, int height) {
        clientSize(window);
        XResizeWindow(display_.get(), window, unsigned(width), unsigned(height));
        XSync(display_.get(), False);
    }

    // The lines the stand-in handler has written.
    std::vector<std::string> opened() { return e2e::readLines(opened_); }

    struct CloseDisplay {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };
    std::unique_ptr<Display, CloseDisplay> display_;
    std::string scratch_, opened_;
    std::unique_ptr<e2e::Program> program_;
    unsigned long die_ = 0;
    unsigned long about_ = 0;
    std::optional<e2e::DieFace> face_; // of the die window
    e2e::DieFace::Pips shown_{};       // the face shown when the dialog opened
};

TEST_F(AboutDialog, OpensAtItsDesignedPlaceAndOuterSizeWithItsTitle) {
    std::optional<std::array<long, 4>> frame;
    ASSERT_TRUE(
        e2e::waitUntil([&] { return (frame = desktop().frameExtents(about_)).has_value(); }));
    const auto [left, right, top, bottom] = *frame;
    EXPECT_GT(top, 0) << "no caption bar";
    // 241 x 200 with the window manager's frame, at 298, 197.
    const platform::Size client{int(241 - left - right), int(200 - top - bottom)};
    EXPECT_TRUE(e2e::waitUntil([&] { return clientSize(about_) == client; }))
        << clientSize(about_).width << "x" << clientSize(about_).height << " inside a frame of "
        << left << "," << right << "," << top << "," << bottom;
    const auto origin = desktop().position(about_);
    EXPECT_EQ(origin[0] - left, 298);
    EXPECT_EQ(origin[1] - top, 197);
    std::string type;
    EXPECT_EQ(desktop().textProperty(about_, "_NET_WM_NAME", &type), "Tumbalo");
    EXPECT_EQ(type, "UTF8_STRING");
}

// The window manager's close of the die window (WM_DELETE_WINDOW) while the
// dialog is up: the dialog's loop ends, then the program, normally.
TEST_F(AboutDialog, TheWindowManagersCloseOfTheDieWindowEndsTheDialogAndTheProgram) {
    ASSERT_TRUE(desktop().viewable(about_));
    desktop().requestClose(die_);
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
    EXPECT_EQ(program_->errors(), "");
}

// Another client destroys the die window while the dialog is up: the window
// system has closed it, so the dialog's loop ends, then the program.
TEST_F(AboutDialog, TheDieWindowDestroyedByAnotherClientEndsTheDialogAndTheProgram) {
    ASSERT_TRUE(desktop().viewable(about_));
    desktop().destroyWindow(die_);
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
    EXPECT_EQ(program_->errors(), "");
}

// Another client destroys the dialog's window (as a hotkey tool's `xdotool
// windowclose` does), while the dialog is open, and while it is hidden after
// a showing.  The window system has closed it: the die takes input again
// (Enter rolls), and the next click on the information button shows the
// dialog in a new window, which closes as ever.
TEST_F(AboutDialog, DestroyedByAnotherClientItShowsAgainInANewWindowAndTheDieTakesInput) {
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "destroyed while hidden" : "destroyed while open");
        const unsigned long destroyed = about_;
        if (hidden) {
            ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about_; }));
            desktop().key("Return");
            ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about_); }));
        }
        desktop().destroyWindow(about_);
        about_ = 0;
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }))
            << "the die window is not active again";
        EXPECT_TRUE(face_->rolls([&] { desktop().key("Return"); })) << "Enter does not roll";
        open();
        EXPECT_NE(about_, destroyed);
    }
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about_; }));
    desktop().key("Return");
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about_); }));
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }));
    EXPECT_TRUE(face_->rolls([&] { desktop().key("Return"); })) << "Enter does not roll";
    EXPECT_EQ(program_->errors(), "");
}

// Each fixed text's ink lies in its measured box, within 2 pixels, and fills
// it; the colours of the coloured labels show inside their boxes only.
TEST_F(AboutDialog, ShowsItsTextsInTheirColoursInsideTheirLabelBoxes) {
    const Shot s = shot();
    ASSERT_GE(s.width, 233);
    ASSERT_GE(s.height, 173);

    std::ostringstream table;
    table << "label: measured (designed)\n";
    std::vector<Box> boxes;
    for (const Label& label : FixedLabels) {
        const Box box = boxOf(label);
        boxes.push_back(box);
        table << "  \"" << label.text << "\": " << box.right - box.left << "x"
              << box.bottom - box.top << " (" << label.width << "x" << label.height << ")\n";
    }
    const std::string email = MakerEmail, web = MakerWeb + " ";
    const platform::Font link{"MS Sans Serif", -11, false, false, true};
    const Box emailBox = {80, 80, 80 + measure(email, link).width,
                          80 + measure(email, link).height};
    const Box webBox = {80, 96, 80 + measure(web, link).width, 96 + measure(web, link).height};
    const Box copyright = {8, 120, 8 + measure(TUMBALO_MAKER, {"MS Sans Serif", -16, true}).width,
                           120 + measure(TUMBALO_MAKER, {"MS Sans Serif", -16, true}).height};
    std::cout << table.str();
    RecordProperty("labels", table.str());

    // Controls whose pictures hold these colours too.
    const Box icon{8, 8, 40, 40}, ok{72, 144, 147, 169};
    // Pixels of the exact colour: where they lie.
    struct Colour {
        std::uint32_t value;
        const char* name;
        std::vector<Box> inside;
    };
    const Colour colours[] = {
        {Red, "red", {boxes[0]}},
        {Navy, "navy", {boxes[1], boxes[2], copyright}},
        {Blue, "blue", {emailBox, webBox}},
    };
    for (const Colour& c : colours) {
        std::vector<int> seen(c.inside.size(), 0);
        int outside = 0;
        for (int y = 0; y < 173; ++y)
            for (int x = 0; x < 233; ++x) {
                if (s.at(x, y) != c.value || icon.contains(x, y) || ok.contains(x, y))
                    continue;
                bool in = false;
                for (std::size_t i = 0; i < c.inside.size(); ++i)
                    if (c.inside[i].contains(x, y)) {
                        ++seen[i];
                        in = true;
                    }
                if (!in && ++outside <= 3)
                    ADD_FAILURE() << c.name << " at " << x << "," << y;
            }
        EXPECT_EQ(outside, 0) << c.name << " outside its labels";
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_GT(seen[i], 3) << "no " << c.name << " in box " << i;
    }

    // The links are underlined: a row of blue across most of the box, in its
    // lower part.
    for (const Box& b : {emailBox, webBox}) {
        int longest = 0;
        for (int y = b.top + (b.bottom - b.top) / 2; y < b.bottom; ++y) {
            int run = 0;
            for (int x = b.left; x < b.right; ++x)
                run += s.at(x, y) == Blue;
            longest = std::max(longest, run);
        }
        EXPECT_GE(longest, (b.right - b.left) * 3 / 4) << "no underline at y " << b.top;
    }

    // Ink: whatever is not the dialog's colour near the box, leaving out the
    // bevels' rows and the other controls' boxes.
    std::vector<Box> others = boxes;
    others.insert(others.end(), {emailBox, webBox, copyright, icon});
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(FixedLabels[i].text);
        const Box near = boxes[i].grown(6);
        Box ink{1 << 20, 1 << 20, -1, -1};
        for (int y = std::max(near.top, 0); y < near.bottom; ++y)
            for (int x = std::max(near.left, 0); x < near.right; ++x) {
                const bool bevel = y == 74 || y == 75 || y == 112 || y == 113;
                bool other = false;
                for (std::size_t j = 0; j < others.size(); ++j)
                    other |= j != i && others[j].contains(x, y) && !boxes[i].contains(x, y);
                if (s.at(x, y) == BtnFace || bevel || other)
                    continue;
                ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                       std::max(ink.bottom, y + 1)};
            }
        ASSERT_LT(ink.left, ink.right) << "no ink";
        const Box loose = boxes[i].grown(2);
        EXPECT_GE(ink.left, loose.left);
        EXPECT_GE(ink.top, loose.top);
        EXPECT_LE(ink.right, loose.right);
        EXPECT_LE(ink.bottom, loose.bottom);
        // The box is the text's own: the ink reaches across it.
        EXPECT_LE(ink.left, boxes[i].left + 2);
        EXPECT_GE(ink.right, boxes[i].right - 3);
    }
}

TEST_F(AboutDialog, ALinkClickStartsTheDesktopHandlerWithItsExactTarget) {
    const platform::Font link{"MS Sans Serif", -11, false, false, true};
    // The caption "E-mail" opens nothing; the link clicked right after it does.
    clickAt(40 + 5, 80 + 6);
    clickAt(80 + 5, 80 + 6);
    ASSERT_TRUE(e2e::waitUntil([&] { return opened().size() == 1; }))
        << "no launch" << program_->errors();
    EXPECT_EQ(opened(), std::vector<std::string>{"[mailto:" + MakerEmail + "]"});
    // The web link, clicked on its trailing blank: the blank is the label's.
    const int webWidth = measure(MakerWeb + " ", link).width;
    clickAt(80 + webWidth - 2, 96 + 6);
    ASSERT_TRUE(e2e::waitUntil([&] { return opened().size() == 2; })) << "no second launch";
    EXPECT_EQ(opened(),
              (std::vector<std::string>{"[mailto:" + MakerEmail + "]", "[" + MakerWeb + " ]"}));
    // Each click starts the handler again.
    clickAt(80 + 5, 80 + 6);
    ASSERT_TRUE(e2e::waitUntil([&] { return opened().size() >= 3; }))
        << ::testing::PrintToString(opened());
    EXPECT_EQ(opened().back(), "[mailto:" + MakerEmail + "]");
    EXPECT_TRUE(desktop().viewable(about_));
}

TEST_F(AboutDialog, EscapeLeavesItOpenEnterClosesItAndTheNextEnterRolls) {
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about_; }));
    desktop().key("Escape");
    // A link click after it: once the handler has run, Escape has been seen.
    clickAt(80 + 5, 80 + 6);
    ASSERT_TRUE(e2e::waitUntil([&] { return opened().size() == 1; }));
    EXPECT_TRUE(desktop().viewable(about_)) << "Escape closed the dialog";

    desktop().key("Return");
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about_); }))
        << "Enter left it open";
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }))
        << "the die window is not active again";
    EXPECT_FALSE(face_->sawBlank(1.5)) << "the Enter that closed the dialog rolled";
    ASSERT_TRUE(face_->waitForFace());
    EXPECT_EQ(face_->face(), shown_);

    // The watch would have seen a roll.
    desktop().key("Return");
    EXPECT_TRUE(face_->sawBlank(10)) << "the next Enter did not roll";
    EXPECT_TRUE(face_->waitForFace()) << "blank for good";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// Maximised, by the window manager's button, a double click on its title
// bar or _NET_WM_STATE, closed with Enter and opened again, the dialog
// comes back maximised; undone, it goes back to the size it had before.
TEST_F(AboutDialog, OpensAgainMaximisedWhenItWasLeftSoAndRestoresToItsSizeBefore) {
    const auto maximised = [&] {
        const auto state = desktop().netWmState(about_);
        return std::count(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT") +
                   std::count(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ") ==
               2;
    };
    const struct {
        const char* name;
        std::function<void()> maximise;
    } ways[] = {
        {"_NET_WM_STATE",
         [&] {
             desktop().setMaximized(about_, true);
         }},
        {"the title bar's maximise button",
         [&] {
             // The rig's openbox lays the title bar out as icon, title,
             // minimise, maximise and close: the maximise button's glyph is
             // the second run of marks from the right.
             const e2e::Desktop::TitleBar bar = desktop().titleBar(about_);
             std::vector<std::array<int, 2>> runs; // first and last column
             for (int x = 0; x < int(bar.ink.size()); ++x) {
                 if (!bar.ink[std::size_t(x)])
                     continue;
                 if (!runs.empty() && x - runs.back()[1] <= 2)
                     runs.back()[1] = x;
                 else
                     runs.push_back({x, x});
             }
             // The frame's bevel leaves single columns at the ends.
             std::erase_if(runs, [](const auto& run) { return run[1] - run[0] < 2; });
             ASSERT_GE(runs.size(), 3u) << "no buttons in the title bar";
             const auto& button = runs[runs.size() - 2];
             desktop().movePointer(bar.place.x + (button[0] + button[1]) / 2,
                                   bar.place.y + bar.place.height / 2);
             desktop().click(1);
         }},
        {"a double click on the title bar",
         [&] {
             const auto origin = desktop().position(about_);
             const auto frame = desktop().frameExtents(about_).value_or(std::array<long, 4>{});
             desktop().movePointer(origin[0] + 60, origin[1] - int(frame[2]) / 2);
             desktop().click(1);
             desktop().click(1);
         }},
    };
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().frameExtents(about_).has_value(); }));
    const std::array<int, 2> normal = desktop().size(about_);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about_; }));
        way.maximise();
        ASSERT_TRUE(e2e::waitUntil([&] { return maximised() && desktop().size(about_) != normal; }))
            << ::testing::PrintToString(desktop().netWmState(about_));
        const std::array<int, 2> big = desktop().size(about_);
        EXPECT_GT(big[0], normal[0]);
        EXPECT_GT(big[1], normal[1]);

        desktop().key("Return");
        ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about_); }));
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }));
        open();
        EXPECT_TRUE(e2e::waitUntil([&] {
            return desktop().viewable(about_) && maximised() && desktop().size(about_) == big;
        })) << "opened again unmaximised: "
            << ::testing::PrintToString(desktop().netWmState(about_)) << ", "
            << desktop().size(about_)[0] << "x" << desktop().size(about_)[1];

        desktop().setMaximized(about_, false);
        EXPECT_TRUE(e2e::waitUntil([&] {
            return !maximised() && desktop().size(about_) == normal;
        })) << "restored to "
            << desktop().size(about_)[0] << "x" << desktop().size(about_)[1] << ", not "
            << normal[0] << "x" << normal[1];
    }
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
}

// Minimised from its title bar, the dialog has no taskbar entry and the die
// window is disabled.  A window manager that minimises the dialog alone
// leaves the die window up: a press on it brings the dialog back.  Openbox
// minimises the die window with it: the die window's taskbar entry brings
// both back.  Either way the dialog comes back active and takes its keys.
TEST_F(AboutDialog, MinimisedItComesBackActiveFromTheDieWindow) {
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about_; }));
    for (const int button : {1, 3}) {
        SCOPED_TRACE(button);
        desktop().iconify(about_);
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop().wmState(about_) == 3; }))
            << "not minimised";
        if (desktop().wmState(die_) == 3) {
            desktop().activate(die_);
        } else {
            desktop().movePointer(WindowAt.x + Skin.x, WindowAt.y + Skin.y);
            desktop().click(button);
        }
        EXPECT_TRUE(e2e::waitUntil([&] {
            return desktop().wmState(about_) == 1 && desktop().viewable(about_) &&
                   desktop().focus() == about_;
        })) << "the dialog stays minimised or inactive: WM_STATE "
            << desktop().wmState(about_).value_or(-1) << ", the focus on " << desktop().focus();
    }
    EXPECT_FALSE(face_->sawBlank(1.5)) << "the die rolled meanwhile";
    desktop().key("Return");
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about_); }))
        << "Enter did not close it";
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }));
    EXPECT_EQ(desktop().wmState(die_), 1);
    EXPECT_EQ(program_->waitForExit(0), std::nullopt);
    // The watch would have seen a roll.
    EXPECT_TRUE(face_->rolls([&] { desktop().key("Return"); })) << "Enter did not roll";
}

// At twice the density: the fonts twice as high, places and sizes by the
// ratio of the dialog font's new text height to 13, the pictures in 2 x 2
// blocks, and the OK button taking the click at its new place.
TEST(AboutDialogAtTwiceTheDensity, OpensScaledAndItsOkButtonClosesItAtItsNewPlace) {
    e2e::Desktop& desktop = e2e::desktop();
    desktop.setResources("Xft.dpi:\t192\n");
    const std::unique_ptr<e2e::Program> program = desktop.start(TUMBALO_PROGRAM);
    const unsigned long die = desktop.findWindow(program->pid());
    ASSERT_NE(die, 0u) << "no die window; stderr: " << program->errors();
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop.viewable(die); }));
    desktop.movePointer(WindowAt.x + 2 * InfoArea.x, WindowAt.y + 2 * InfoArea.y);
    desktop.click(1);
    const unsigned long about = desktop.findOtherWindow(program->pid(), die);
    ASSERT_NE(about, 0u) << "no About dialog";

    const int textHeight = measure("0", {"MS Sans Serif", -22}).height;
    const auto place = [&](int v) {
        return forms::mulDiv(v, textHeight, 13);
    };
    // The designed outer size less the designed frame is the client area
    // that scales; the outer size keeps the designed frame's share.
    std::optional<std::array<long, 4>> frame;
    ASSERT_TRUE(e2e::waitUntil([&] { return (frame = desktop.frameExtents(about)).has_value(); }));
    const auto [left, right, top, bottom] = *frame;
    const std::array<int, 2> client{int(place(233) + 8 - left - right),
                                    int(place(173) + 27 - top - bottom)};
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop.size(about) == client; }))
        << desktop.size(about)[0] << "x" << desktop.size(about)[1];

    // The program's name in red, in its label's new box.
    const auto origin = desktop.position(about);
    const platform::Size name = measure("Tumbalo", {"Arial", -38, true});
    ASSERT_TRUE(e2e::waitUntil([&] {
        const auto box =
            desktop.pixels({origin[0] + place(48), origin[1] + place(5), name.width, name.height});
        return std::count(box.begin(), box.end(), Red) > 100;
    })) << "no name in red at its new place";

    // The die icon: each of its opaque pixels a 2 x 2 block.
    const forms::Picture icon = forms::enlarged(e2e::asset("mainicon.png"), 2);
    const auto shown = desktop.pixels({origin[0] + place(8), origin[1] + place(8), 64, 64});
    ASSERT_EQ(shown.size(), 64u * 64u);
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((icon.at(x, y) >> 24) != 0 &&
                shown[std::size_t(y * 64 + x)] != (icon.at(x, y) & 0xFFFFFF))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "icon pixels that differ from the enlarged icon";

    desktop.movePointer(origin[0] + place(72) + place(75) / 2,
                        origin[1] + place(144) + place(25) / 2);
    desktop.click(1);
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop.viewable(about); }));
    EXPECT_EQ(program->waitForExit(0), std::nullopt);
    desktop.requestClose(die);
    EXPECT_EQ(program->waitForExit(), 0);
}

// At a density far above the screen's room the dialog opens cut down to the
// screen, wholly on it, and closes on Enter as ever.
TEST(AboutDialogAtAFarHigherDensity, OpensWhollyOnTheScreen) {
    const struct {
        const char* screen;
        int width, height;
        int factor; // the die window's, held to the screen
    } cases[] = {{"1280x1024x24", 1280, 1024, 5}, {"320x240x24", 320, 240, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        e2e::Desktop desktop(true, c.screen);
        desktop.setResources("Xft.dpi:\t960\n");
        const std::unique_ptr<e2e::Program> program = desktop.start(TUMBALO_PROGRAM);
        const unsigned long die = desktop.findWindow(program->pid());
        ASSERT_NE(die, 0u) << "no die window; stderr: " << program->errors();
        ASSERT_TRUE(e2e::waitUntil([&] { return desktop.viewable(die); }));
        const auto at = desktop.position(die);
        desktop.movePointer(at[0] + c.factor * InfoArea.x, at[1] + c.factor * InfoArea.y);
        desktop.click(1);
        const unsigned long about = desktop.findOtherWindow(program->pid(), die);
        ASSERT_NE(about, 0u) << "no About dialog";
        std::optional<std::array<long, 4>> frame;
        ASSERT_TRUE(
            e2e::waitUntil([&] { return (frame = desktop.frameExtents(about)).has_value(); }));
        const auto [left, right, top, bottom] = *frame;
        const auto wholly = [&] {
            const auto place = desktop.position(about);
            const auto size = desktop.size(about);
            return place[0] - left >= 0 && place[1] - top >= 0 &&
                   place[0] + size[0] + right <= c.width && place[1] + size[1] + bottom <= c.height;
        };
        EXPECT_TRUE(e2e::waitUntil(wholly))
            << desktop.position(about)[0] << "," << desktop.position(about)[1] << " "
            << desktop.size(about)[0] << "x" << desktop.size(about)[1];
        desktop.key("Return");
        EXPECT_TRUE(e2e::waitUntil([&] { return !desktop.viewable(about); }));
        desktop.requestClose(die);
        EXPECT_EQ(program->waitForExit(), 0);
    }
}

// The desktop handler missing, failing or not runnable: each link click says
// so on standard error with its target, the dialog stays open, the program
// goes on, and once the dialog is closed the die rolls as ever.
struct LinkFailure {
    const char* name;
    int handlerStatus; // the stand-in's exit status; -1: there is none
    mode_t handlerMode;
    const char* reason; // what standard error gives as the cause
};

void PrintTo(const LinkFailure& failure, std::ostream* out) {
    *out << failure.name;
}

class AboutDialogLinkFailure : public AboutDialog,
                               public ::testing::WithParamInterface<LinkFailure> {
protected:
    // A PATH of one folder of the test's own, so that no xdg-open of the
    // machine's is found.
    std::string programPath() override {
        const std::string folder = scratch_ + "/bin";
        std::filesystem::create_directory(folder);
        if (GetParam().handlerStatus >= 0)
            writeHandler(folder, GetParam().handlerStatus, GetParam().handlerMode);
        return folder;
    }
};

TEST_P(AboutDialogLinkFailure, IsToldOnStandardErrorAndTheProgramGoesOn) {
    const LinkFailure& failure = GetParam();
    const platform::Font link{"MS Sans Serif", -11, false, false, true};
    const std::string email = "\"mailto:" + MakerEmail + "\"", web = "\"" + MakerWeb + " \"";
    const auto told = [&](const std::string& target) {
        const std::string errors = program_->errors();
        return errors.find("tumbalo: cannot open " + target + ": " + failure.reason) !=
               std::string::npos;
    };
    clickAt(80 + 5, 80 + 6);
    // Nothing else happens meanwhile: the message comes by itself.
    EXPECT_TRUE(e2e::waitUntil([&] { return told(email); })) << program_->errors();
    clickAt(80 + measure(MakerWeb + " ", link).width - 2, 96 + 6);
    EXPECT_TRUE(e2e::waitUntil([&] { return told(web); })) << program_->errors();
    if (failure.handlerStatus > 0 && (failure.handlerMode & 0100))
        EXPECT_EQ(opened(),
                  (std::vector<std::string>{"[mailto:" + MakerEmail + "]", "[" + MakerWeb + " ]"}))
            << "the handler was not run";
    else
        EXPECT_TRUE(opened().empty()) << ::testing::PrintToString(opened());
    EXPECT_TRUE(desktop().viewable(about_)) << "the dialog closed";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt) << program_->errors();

    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == about_; }));
    desktop().key("Return");
    ASSERT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about_); })) << "OK did not close";
    ASSERT_TRUE(e2e::waitUntil([&] { return desktop().focus() == die_; }));
    desktop().key("Return");
    EXPECT_TRUE(face_->sawBlank(10)) << "Enter did not roll";
    EXPECT_TRUE(face_->waitForFace()) << "no face after the roll";
    EXPECT_EQ(program_->waitForExit(0), std::nullopt) << program_->errors();
}

INSTANTIATE_TEST_SUITE_P(
    , AboutDialogLinkFailure,
    ::testing::Values(
        LinkFailure{"NoHandlerOnPath", -1, 0, "cannot start xdg-open: No such file or directory"},
        LinkFailure{"HandlerFails", 1, 0755, "xdg-open: error in its command line (exit status 1)"},
        LinkFailure{"HandlerNotExecutable", 0, 0644, "cannot start xdg-open: Permission denied"}),
    [](const ::testing::TestParamInfo<LinkFailure>& p) { return p.param.name; });

} // namespace

// Sized smaller than its controls, the dialog shows a scroll bar along its
// right and bottom edges: arrows in black on raised buttons, a white track.
// Sized back, they go.
TEST_F(AboutDialog, SizedSmallerItShowsScrollBarsAlongItsRightAndBottomEdges) {
    const auto count = [](const Shot& s, Box r, std::uint32_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += s.at(x, y) == colour;
        return n;
    };
    resize(about_, 150, 100);
    ASSERT_TRUE(e2e::waitUntil([&] {
        return clientSize(about_) == platform::Size{150, 100};
    })) << clientSize(about_).width
        << "x" << clientSize(about_).height;
    Shot s;
    const bool bars = e2e::waitUntil([&] {
        s = shot();
        if (s.width != 150 || s.height != 100)
            return false;
        return count(s, {134, 0, 150, 16}, 0x000000) >= 16 &&   // the up arrow
               count(s, {134, 68, 150, 84}, 0x000000) >= 16 &&  // the down arrow
               count(s, {0, 84, 16, 100}, 0x000000) >= 16 &&    // left
               count(s, {118, 84, 134, 100}, 0x000000) >= 16 && // right
               count(s, {134, 16, 150, 68}, 0xFFFFFF) >= 16 * 20 &&
               count(s, {16, 84, 118, 100}, 0xFFFFFF) >= 16 * 40;
    });
    EXPECT_TRUE(bars) << "no scroll bars along the edges";
    // The controls are clipped to the area left: the program's name in red
    // still shows, nothing red strays into the bars.
    EXPECT_GT(count(s, {48, 5, 134, 27}, Red), 3);
    EXPECT_EQ(count(s, {134, 0, 150, 100}, Red) + count(s, {0, 84, 150, 100}, Red), 0);

    resize(about_, 233, 173);
    ASSERT_TRUE(e2e::waitUntil([&] { return clientSize(about_) == platform::Size{233, 173}; }));
    EXPECT_TRUE(e2e::waitUntil([&] {
        s = shot();
        return s.width == 233 && count(s, {134, 0, 150, 16}, 0x000000) == 0 &&
               count(s, {0, 84, 16, 100}, 0xFFFFFF) == 0 &&
               count(s, {72, 144, 147, 169}, 0x646464) > 0; // the OK button's frame
    })) << "the bars stayed";
}
