// tumbalo.exe under 32-bit Wine read by a screen reader of its own: the
// small reader built for Windows beside it (tests/e2e/win_reader.cpp), in
// another process, through the system's accessibility calls, as readers
// read programs on Windows.  What it reads is held against what the X
// server shows: the face the pixels show, the places of the windows, the
// window states; what its actions do is read back the same way.
#include "die/Die.h"
#include "tests/DieWindowPlaces.h"
#include "tests/e2e/Desktop.h"
#include "tests/e2e/DieFace.h"
#include "tests/e2e/Wine.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace diewindow;

// 2026-01-01 at 03:17 UTC.
constexpr std::time_t StartedAt = std::time_t(1767225600) + 3 * 3600 + 17 * 60;

// One object as the reader prints it.
struct Read {
    std::string role, name, description, value, action;
    std::vector<std::string> states;
    e2e::Box at;
    bool has(const std::string& state) const {
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    bool holds(int x, int y) const {
        return x >= at.x && x < at.x + at.width && y >= at.y && y < at.y + at.height;
    }
};

struct ReadWindow {
    Read self;
    std::vector<Read> elements;
};

std::vector<std::string> split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, by);)
        parts.push_back(part);
    return parts;
}

e2e::Box boxOf(const std::string& text) {
    const std::vector<std::string> n = split(text, ',');
    if (n.size() != 4)
        return {};
    return {std::stoi(n[0]), std::stoi(n[1]), std::stoi(n[2]), std::stoi(n[3])};
}

// The reader's tree lines, parsed; a line of another form fails the test.
std::vector<ReadWindow> parseTree(const std::vector<std::string>& lines) {
    static const std::regex window(R"re(window (\w+) "([^"]*)" state=(\S+) at=(\S+))re");
    static const std::regex element(
        R"re(  \d+ (\w+) "([^"]*)" description="([^"]*)" value="([^"]*)" action="([^"]*)" state=(\S+) at=(\S+))re");
    std::vector<ReadWindow> windows;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, window)) {
            windows.push_back({{m[1], m[2], "", "", "", split(m[3], ','), boxOf(m[4])}, {}});
        } else if (std::regex_match(line, m, element) && !windows.empty()) {
            windows.back().elements.push_back(
                {m[1], m[2], m[3], m[4], m[5], split(m[6], ','), boxOf(m[7])});
        } else {
            ADD_FAILURE() << "the reader printed: " << line;
        }
    }
    return windows;
}

// The face whose pips these are, 0 for none.
int faceOf(const e2e::DieFace::Pips& pips) {
    for (int face = 1; face <= 6; ++face)
        if (std::equal(pips.begin(), pips.end(), die::FacePips[std::size_t(face - 1)].begin()))
            return face;
    return 0;
}

class OnWindowsReader : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> environment = e2e::winePrefix().environment();
        for (const std::string& setting : e2e::frozenClock(StartedAt))
            environment.push_back(setting);
        program_ = desktop().start("wine", {TUMBALO_WINDOWS_PROGRAM}, environment);
        window_ = desktop().findWindowOfClass(program_->pid(), "tumbalo.exe", "tumbalo.exe");
        ASSERT_NE(window_, 0u) << "no die window; stderr: " << program_->errors();
        face_.emplace(desktop(), window_);
        ASSERT_TRUE(face_->waitForFace()) << "no face";
    }
    // Closed as the taskbar closes the die: Wine drops the window manager's
    // close of it while the About dialog holds it disabled.
    void TearDown() override {
        listener_.reset();
        if (window_ != 0 && program_->waitForExit(0) == std::nullopt) {
            e2e::probe("close", "TMainForm");
            program_->waitForExit();
        }
    }

    static e2e::Desktop& desktop() { return e2e::desktop(); }

    // Runs the reader to its end; its lines, or none with a failure.
    std::vector<std::string> reader(const std::vector<std::string>& arguments) {
        auto run = desktop().start("wine", withReader(arguments), e2e::winePrefix().environment());
        const std::optional<int> code = run->waitForExit(120);
        const std::vector<std::string> lines = run->lines();
        EXPECT_EQ(code, 0) << ::testing::PrintToString(lines) << run->errors();
        return code == 0 ? lines : std::vector<std::string>{};
    }
    static std::vector<std::string> withReader(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{e2e::besideTheProgram("tumbalo_win_reader.exe")};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return all;
    }
    std::vector<ReadWindow> tree() { return parseTree(reader({"tree"})); }
    // The reader's action on the element; true once its call has returned.
    bool act(const std::string& role, const std::string& name) {
        return reader({"act", role, name}) == std::vector<std::string>{"returned 0x00000000"};
    }
    // A reader that listens from now on, hooked when this returns.
    void listen() {
        listener_ =
            desktop().start("wine", withReader({"listen", "240"}), e2e::winePrefix().environment());
        ASSERT_TRUE(listener_->waitForLine("listening", 120))
            << ::testing::PrintToString(listener_->lines()) << listener_->errors();
    }
    bool heard(const std::string& line) { return listener_->waitForLine(line); }
    bool heardStarting(const std::string& start) {
        return e2e::waitUntil([&] {
            for (const std::string& line : listener_->lines())
                if (line.rfind(start, 0) == 0)
                    return true;
            return false;
        });
    }

    int shownFace() {
        const std::optional<e2e::DieFace::Pips> pips = face_->face();
        return pips ? faceOf(*pips) : 0;
    }

    // The About dialog, opened by the reader's action on the information
    // button; 0 if it does not show.
    unsigned long openAbout() {
        EXPECT_TRUE(act("pushbutton", "Informace")) << "the action's call did not return";
        return desktop().findOtherWindow(program_->pid(), window_);
    }

    std::unique_ptr<e2e::Program> program_;
    std::unique_ptr<e2e::Program> listener_;
    unsigned long window_ = 0;
    std::optional<e2e::DieFace> face_;
};

// The die window as a client area named by its caption, where the X server
// has it; in it the face, named by the digit the pixels show, and the four
// buttons, in reading order, each where its click lands.
TEST_F(OnWindowsReader, ReadsTheFaceThePixelsShowAndTheButtonsWhereTheyStand) {
    const int face = shownFace();
    ASSERT_NE(face, 0);
    const std::vector<ReadWindow> windows = tree();
    ASSERT_EQ(windows.size(), 1u);
    const ReadWindow& die = windows[0];
    EXPECT_EQ(die.self.role, "client");
    EXPECT_EQ(die.self.name, "Tumbalo");
    const auto origin = desktop().position(window_);
    const auto size = desktop().size(window_);
    EXPECT_EQ(die.self.at, (e2e::Box{origin[0], origin[1], size[0], size[1]}));

    struct Expected {
        std::string role, name, description, action;
        Point holds;
    };
    const Expected expected[] = {
        {"statictext", std::to_string(face), "Hozené číslo", "", Skin},
        {"pushbutton", "Hoď kostkou!", "", "Press", RollPicture},
        {"pushbutton", "Informace", "", "Press", InfoArea},
        {"pushbutton", "Minimalizovat", "", "Press", MinimiseArea},
        {"pushbutton", "Konec", "", "Press", CloseArea},
    };
    ASSERT_EQ(die.elements.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Read& got = die.elements[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.role, want.role);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.description, want.description);
        EXPECT_EQ(got.action, want.action);
        EXPECT_TRUE(got.holds(origin[0] + want.holds.x, origin[1] + want.holds.y))
            << got.at.x << "," << got.at.y << " " << got.at.width << "x" << got.at.height;
    }
    EXPECT_TRUE(die.elements[0].has("focusable")) << "the face is the window's focus";
}

// Nothing is paid before a reader asks: the libraries that serve readers
// are not in the program's address space (Wine maps a Windows DLL as its
// file) until a reader reads the window, and are then.
TEST_F(OnWindowsReader, MapsTheReadersLibrariesOnlyOnceAReaderAsks) {
    const auto mapped = [&](const std::string& dll) {
        for (const std::string& line :
             e2e::readLines("/proc/" + std::to_string(program_->pid()) + "/maps")) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (lower.size() >= dll.size() + 1 &&
                lower.compare(lower.size() - dll.size() - 1, dll.size() + 1, "/" + dll) == 0)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(mapped("user32.dll")) << "the maps show no DLL of the program's at all";
    EXPECT_FALSE(mapped("oleacc.dll"));
    EXPECT_FALSE(mapped("oleaut32.dll"));
    ASSERT_EQ(tree().size(), 1u);
    EXPECT_TRUE(mapped("oleacc.dll"));
    EXPECT_TRUE(mapped("oleaut32.dll"));
}

// A listening reader hears the face's new name at each reveal, the one the
// pixels show, and nothing at the blank between: after a click, and after
// the reader's own action.
TEST_F(OnWindowsReader, HearsEachRevealsFace) {
    listen();
    for (const bool click : {true, false}) {
        SCOPED_TRACE(click ? "a click" : "the reader's action");
        const std::size_t before = listener_->lines().size();
        ASSERT_TRUE(face_->rolls([&] {
            if (click) {
                const auto origin = desktop().position(window_);
                desktop().movePointer(origin[0] + RollPicture.x, origin[1] + RollPicture.y);
                desktop().click(1);
            } else {
                EXPECT_TRUE(act("pushbutton", "Hoď kostkou!"));
            }
        })) << "the die did not roll";
        const int face = shownFace();
        ASSERT_NE(face, 0);
        EXPECT_TRUE(heard("namechange object=-4 child=1 name=\"" + std::to_string(face) +
                          "\" role=statictext"))
            << ::testing::PrintToString(listener_->lines());
        const std::vector<std::string> lines = listener_->lines();
        for (std::size_t i = before; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].find("name=\"\""), std::string::npos) << "the blank was told";
    }
}

// Each button's action does what its click does, and its call returns
// first: the roll rolls, the minimise minimises, the information button
// opens the About dialog (whose modal loop does not hold the reader), whose
// texts the reader reads in order and whose OK closes it; the close ends the
// program with 0.
TEST_F(OnWindowsReader, EachButtonsActionDoesWhatItsClickDoes) {
    EXPECT_TRUE(face_->rolls([&] { EXPECT_TRUE(act("pushbutton", "Hoď kostkou!")); }))
        << "the roll's action did not roll";

    listen();
    const unsigned long about = openAbout();
    ASSERT_NE(about, 0u) << "no About dialog";
    // The window system tells of the dialog's window (Wine: its creation
    // alone, see the README).
    EXPECT_TRUE(heardStarting("create object=0 child=0 "))
        << ::testing::PrintToString(listener_->lines());
    std::vector<ReadWindow> windows = tree();
    const auto dialog = std::find_if(windows.begin(), windows.end(),
                                     [](const ReadWindow& w) { return w.self.role == "dialog"; });
    ASSERT_NE(dialog, windows.end()) << "the reader found no dialog";
    EXPECT_EQ(dialog->self.name, "Tumbalo");
    const auto origin = desktop().position(about);
    const auto size = desktop().size(about);
    EXPECT_EQ(dialog->self.at, (e2e::Box{origin[0], origin[1], size[0], size[1]}));
    struct Expected {
        std::string role, name, value;
    };
    const std::vector<Expected> expected = {
        {"statictext", "Tumbalo", ""},
        {"statictext", "Verze", ""},
        {"statictext", "1.01", ""},
        {"statictext", "Dokončeno", ""},
        {"statictext", "28. 12. 2002", ""},
        {"statictext", "Made in Czech Republic", ""},
        {"statictext", "E-mail", ""},
        {"link", TUMBALO_MAKER_EMAIL, "mailto:" TUMBALO_MAKER_EMAIL},
        {"statictext", "www", ""},
        {"link", TUMBALO_MAKER_WEB " ", TUMBALO_MAKER_WEB " "},
        {"statictext", TUMBALO_MAKER, ""},
        {"pushbutton", "OK", ""},
    };
    ASSERT_EQ(dialog->elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(dialog->elements[i].role, expected[i].role);
        EXPECT_EQ(dialog->elements[i].name, expected[i].name);
        EXPECT_EQ(dialog->elements[i].value, expected[i].value);
        EXPECT_EQ(dialog->elements[i].has("linked"), expected[i].role == "link");
    }
    EXPECT_TRUE(dialog->elements.back().has("default")) << "OK is the default button";
    // The die window's buttons wait for the dialog meanwhile.
    const auto die = std::find_if(windows.begin(), windows.end(),
                                  [](const ReadWindow& w) { return w.self.role == "client"; });
    ASSERT_NE(die, windows.end());
    EXPECT_TRUE(die->elements[2].has("unavailable"));

    EXPECT_TRUE(act("pushbutton", "OK"));
    EXPECT_TRUE(e2e::waitUntil([&] { return !desktop().viewable(about); }))
        << "OK's action left the dialog open";
    // The focus is back on the die's face.
    EXPECT_TRUE(heard("focus object=-4 child=1 name=\"" + std::to_string(shownFace()) +
                      "\" role=statictext"))
        << ::testing::PrintToString(listener_->lines());

    EXPECT_TRUE(act("pushbutton", "Minimalizovat"));
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 3; })) << "not iconic";
    desktop().activate(window_);
    EXPECT_TRUE(e2e::waitUntil([&] { return desktop().wmState(window_) == 1; })) << "not back";

    EXPECT_TRUE(act("pushbutton", "Konec"));
    EXPECT_EQ(program_->waitForExit(), 0) << program_->errors();
}

// A link's action hands the shell the link's exact target, as its click
// does; the dialog stays.  Nothing is followed (WinePrefix::
// recordOpenedAddresses).
TEST_F(OnWindowsReader, ALinksActionHandsItsTargetToTheShell) {
    const std::string record = e2e::winePrefix().recordOpenedAddresses();
    ASSERT_FALSE(record.empty()) << "the prefix takes no handler of addresses";
    const unsigned long about = openAbout();
    ASSERT_NE(about, 0u) << "no About dialog";
    EXPECT_TRUE(act("link", TUMBALO_MAKER_EMAIL));
    ASSERT_TRUE(e2e::waitUntil([&] { return e2e::readLines(record).size() == 1; }))
        << "the shell got no target";
    EXPECT_TRUE(act("link", TUMBALO_MAKER_WEB " "));
    // cmd ends its lines with CR LF, and may be caught writing one.
    const std::vector<std::string> targets{"[mailto:" TUMBALO_MAKER_EMAIL "]\r",
                                           "[" TUMBALO_MAKER_WEB " ]\r"};
    EXPECT_TRUE(e2e::waitUntil([&] { return e2e::readLines(record) == targets; }))
        << ::testing::PrintToString(e2e::readLines(record));
    EXPECT_TRUE(desktop().viewable(about)) << "the dialog closed";
}

// What a reader reads of a backend window, asked in the process itself
// (tests/platform/AccessibleWin32_test.cpp): built beside tumbalo.exe, run
// under Wine on this server.
TEST(OnWindowsReaderBackend, TellsAReaderWhatAWindowHolds) {
    e2e::runWindowsSuite("tumbalo_accessible_win32.exe");
}

} // namespace
