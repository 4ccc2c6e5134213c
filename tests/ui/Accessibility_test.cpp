// What a screen reader finds in both windows on the headless backend: the
// die window's face and buttons, the About dialog's texts and links, the
// changes each window is told of, and each element's action, invoked as a
// reader invokes it.
#include "tests/DieWindowPlaces.h"
#include "tests/ui/Program.h"

#include <functional>
#include <optional>
#include <string>

namespace {

using platform::AccessibleChange;
using platform::AccessibleElement;
using platform::AccessibleRole;
using platform::AccessibleWindow;
using platform::Point;
using platform::null::NullWindow;
using Seen = NullWindow::AccessibleChangeSeen;

const std::string MakerEmail = TUMBALO_MAKER_EMAIL;
const std::string MakerWeb = TUMBALO_MAKER_WEB;
const std::string Maker = TUMBALO_MAKER;

// The die window's elements.
constexpr std::size_t Face = 0, Roll = 1, Info = 2, Minimise = 3, Close = 4;
// The About dialog's OK button, its last element.
constexpr std::size_t Ok = 11;

struct Program : uitest::Program {
    Program() {
        system.setReaderListening(true);
        showFirstFace();
    }

    NullWindow& dialog() { return system.window(AboutForm->window()); }

    // The face the pips show, 0 while none does.
    int shownFace() const {
        for (int face = 1; face <= 6; ++face)
            if (pips() == uitest::faceRow(face))
                return face;
        return 0;
    }
    std::string faceName() { return dieWindow().describe().elements.at(Face).name; }

    // Invokes the die window's `element` as a reader does; `inside` runs
    // once the About dialog that it may open is up, and the window system
    // then closes the dialog if it is still up.  Handles what that brings.
    void act(std::size_t element, std::function<void()> inside = {}) {
        if (inside) {
            system.after(10, [this, inside] {
                inside();
                if (AboutForm != nullptr && AboutForm->Visible)
                    system.requestClose(dialog());
            });
        }
        system.invokeAccessibleAction(dieWindow(), element);
        system.runUntilIdle();
    }
};

struct Expected {
    AccessibleRole role;
    std::string name;
    std::string description = {};
    std::string target = {};
    std::optional<Point> holds = {}; // a client point within its extents
    bool focused = false;
    bool isDefault = false;
    bool live = false;
    bool actionable = false;
};

void expectElements(const AccessibleWindow& window, const std::vector<Expected>& expected) {
    ASSERT_EQ(window.elements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const AccessibleElement& got = window.elements[i];
        const Expected& want = expected[i];
        SCOPED_TRACE("element " + std::to_string(i) + " (" + want.name + ")");
        EXPECT_EQ(got.role, want.role);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.description, want.description);
        EXPECT_EQ(got.target, want.target);
        if (want.holds) {
            EXPECT_TRUE(got.bounds.contains(*want.holds))
                << got.bounds.left << "," << got.bounds.top << " " << got.bounds.width() << "x"
                << got.bounds.height();
        }
        EXPECT_EQ(got.focused, want.focused);
        EXPECT_EQ(got.isDefault, want.isDefault);
        EXPECT_EQ(got.live, want.live);
        EXPECT_EQ(got.actionable, want.actionable);
    }
}

TEST(Accessibility, TheDieWindowIsItsFaceAndFourButtonsWhereTheyShow) {
    Program program;
    const AccessibleWindow window = program.dieWindow().describe();
    EXPECT_FALSE(window.dialog);
    const int face = program.shownFace();
    ASSERT_NE(face, 0);
    expectElements(window, {
                               {.role = AccessibleRole::Label,
                                .name = std::to_string(face),
                                .description = "Hozené číslo",
                                .holds = diewindow::Skin,
                                .focused = true,
                                .live = true},
                               {.role = AccessibleRole::PushButton,
                                .name = "Hoď kostkou!",
                                .holds = diewindow::RollPicture,
                                .actionable = true},
                               {.role = AccessibleRole::PushButton,
                                .name = "Informace",
                                .holds = diewindow::InfoArea,
                                .actionable = true},
                               {.role = AccessibleRole::PushButton,
                                .name = "Minimalizovat",
                                .holds = diewindow::MinimiseArea,
                                .actionable = true},
                               {.role = AccessibleRole::PushButton,
                                .name = "Konec",
                                .holds = diewindow::CloseArea,
                                .actionable = true},
                           });
    // The face covers the ball: every pip slot lies within it.
    for (const Point middle : diewindow::PipMiddles)
        EXPECT_TRUE(window.elements[Face].bounds.contains(middle));
}

// Each reveal tells the window the face's new name, once; the blank before
// it empties the name and tells nothing.
TEST(Accessibility, EachRevealIsToldAndTheBlankIsNot) {
    Program program;
    NullWindow& window = program.dieWindow();
    for (int roll = 0; roll < 20; ++roll) {
        window.clearAccessibleChanges();
        program.pressEnter();
        program.system.runUntilIdle();
        ASSERT_TRUE(program.blank());
        EXPECT_EQ(program.faceName(), "");
        EXPECT_EQ(window.accessibleChanges(), std::vector<Seen>{}) << "told at the blank";

        program.system.advance(100);
        ASSERT_NE(program.shownFace(), 0);
        EXPECT_EQ(program.faceName(), std::to_string(program.shownFace()));
        EXPECT_EQ(window.accessibleChanges(), (std::vector<Seen>{{AccessibleChange::Name, Face}}));
    }
}

TEST(Accessibility, TheAboutDialogReadsInReadingOrderWithItsLinksAndItsDefaultButton) {
    Program program;
    std::optional<AccessibleWindow> read;
    std::vector<Seen> told;
    program.act(Info, [&] {
        read = program.dialog().describe();
        told = program.dialog().accessibleChanges();
    });
    ASSERT_TRUE(read.has_value()) << "the dialog did not open";
    EXPECT_TRUE(read->dialog);
    const auto label = [](std::string name) {
        return Expected{.role = AccessibleRole::Label, .name = std::move(name)};
    };
    const auto at = [](const forms::TControl* control) {
        return Point{control->Left + 1, control->Top + 1};
    };
    expectElements(*read, {
                              label("Tumbalo"),
                              label("Verze"),
                              label("1.01"),
                              label("Dokončeno"),
                              label("28. 12. 2002"),
                              label("Made in Czech Republic"),
                              label("E-mail"),
                              {.role = AccessibleRole::Link,
                               .name = MakerEmail,
                               .target = "mailto:" + MakerEmail,
                               .holds = at(AboutForm->labelEmailPriv),
                               .actionable = true},
                              label("www"),
                              {.role = AccessibleRole::Link,
                               .name = MakerWeb + " ",
                               .target = MakerWeb + " ",
                               .holds = at(AboutForm->labelWwwPriv),
                               .actionable = true},
                              label(Maker),
                              {.role = AccessibleRole::PushButton,
                               .name = "OK",
                               .holds = at(AboutForm->buttonOK),
                               .focused = true,
                               .isDefault = true,
                               .actionable = true},
                          });
    // The focus reached OK as the dialog came up.
    EXPECT_NE(std::find(told.begin(), told.end(), Seen{AccessibleChange::Focus, Ok}), told.end());
}

// A control hidden leaves the table, and the window is told that the list
// changed; shown again, it is back in its place.
TEST(Accessibility, AHiddenControlLeavesTheTableAndTheWindowIsTold) {
    Program program;
    std::vector<std::string> hidden, shown;
    std::vector<Seen> told;
    const auto names = [](const AccessibleWindow& window) {
        std::vector<std::string> out;
        for (const AccessibleElement& element : window.elements)
            out.push_back(element.name);
        return out;
    };
    program.act(Info, [&] {
        program.dialog().clearAccessibleChanges();
        AboutForm->labelVerze1->Visible = false;
        hidden = names(program.dialog().describe());
        told = program.dialog().accessibleChanges();
        AboutForm->labelVerze1->Visible = true;
        shown = names(program.dialog().describe());
    });
    ASSERT_EQ(shown.size(), 12u);
    std::vector<std::string> expected = shown;
    expected.erase(expected.begin() + 2); // "1.01"
    EXPECT_EQ(hidden, expected);
    EXPECT_EQ(told, (std::vector<Seen>{{AccessibleChange::Elements, 0}}));
}

// A reader's action does what a click on the element does.
TEST(Accessibility, EachActionDoesWhatItsClickDoes) {
    {
        SCOPED_TRACE("the roll picture rolls");
        Program program;
        const int next = uitest::nextFace();
        program.act(Roll);
        EXPECT_TRUE(program.blank());
        program.system.advance(100);
        EXPECT_EQ(program.shownFace(), next);
    }
    {
        SCOPED_TRACE("Minimalizovat minimises");
        Program program;
        program.act(Minimise);
        EXPECT_EQ(program.dieWindow().state(), platform::WindowState::Minimized);
    }
    {
        SCOPED_TRACE("Konec ends the program");
        Program program;
        program.system.invokeAccessibleAction(program.dieWindow(), Close);
        EXPECT_FALSE(program.system.runUntilIdle()) << "no quit";
        EXPECT_TRUE(program.system.quitPending());
    }
    {
        SCOPED_TRACE("the face has no action");
        Program program;
        const std::array<bool, 7> before = program.pips();
        program.act(Face);
        program.system.advance(200);
        EXPECT_EQ(program.pips(), before);
        EXPECT_EQ(program.dieWindow().state(), platform::WindowState::Normal);
    }
}

// Informace opens the dialog modally, from the loop: the reader's call has
// returned before the dialog's loop runs.  The dialog's OK action closes it
// as its click does, and its links open their targets.
TEST(Accessibility, InformaceOpensTheDialogAfterTheReadersCallReturnedAndOkClosesIt) {
    Program program;
    bool returned = false;
    bool upAfterReturn = false;
    program.system.after(10, [&] {
        upAfterReturn = returned && AboutForm->Visible && program.dialog().modal();
        NullWindow& dialog = program.dialog();
        program.system.invokeAccessibleAction(dialog, 7);  // the e-mail link
        program.system.invokeAccessibleAction(dialog, 9);  // the web link
        program.system.invokeAccessibleAction(dialog, Ok); // closes it
    });
    // Should the OK action fail, the window system closes the dialog.
    program.system.after(20, [&] {
        if (AboutForm->Visible)
            program.system.requestClose(program.dialog());
    });
    program.system.invokeAccessibleAction(program.dieWindow(), Info);
    returned = true;
    EXPECT_FALSE(AboutForm->Visible);
    program.system.runUntilIdle();

    EXPECT_TRUE(upAfterReturn);
    EXPECT_FALSE(AboutForm->Visible);
    EXPECT_EQ(AboutForm->ModalResult, forms::mrOk) << "closed otherwise than by OK";
    EXPECT_EQ(program.system.openedTargets(),
              (std::vector<std::string>{"mailto:" + MakerEmail, MakerWeb + " "}));
    EXPECT_TRUE(program.dieWindow().enabled());
}

// While the dialog is up, the die window's actions do what a press there
// does: they bring the dialog forward and nothing else.
TEST(Accessibility, WhileTheDialogIsUpTheDieWindowsActionsOnlyBringItForward) {
    Program program;
    bool stillUp = false;
    bool dialogActive = false;
    program.act(Info, [&] {
        program.dieWindow().activate();
        program.system.invokeAccessibleAction(program.dieWindow(), Close);
        program.system.invokeAccessibleAction(program.dieWindow(), Minimise);
        program.system.runUntilIdle();
        stillUp = AboutForm->Visible && !forms::Application->terminated();
        dialogActive = program.system.activeWindow() == &program.dialog();
        EXPECT_EQ(program.dieWindow().state(), platform::WindowState::Normal);
    });
    EXPECT_TRUE(stillUp);
    EXPECT_TRUE(dialogActive);
    EXPECT_FALSE(forms::Application->terminated());
}

} // namespace
