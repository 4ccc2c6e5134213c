// Mouse and key routing on a small form with overlapping pictures, on the
// headless backend: who receives each event, in what order, with which
// point, and which pointer shape shows; and handlers that destroy or close
// what they were called on, with the rest of the event handled sanely (the
// sanitizer build runs these too: a fault there is a use after free).

#include "FormsFixture.h"

#include <functional>

namespace formstest {
namespace {

using platform::Button;
using platform::Cursor;
using platform::Key;
using Log = std::vector<std::string>;

// Back fills the form like a skin; Under lies beneath Over; Other stands
// apart; Off is disabled over Other's right half.
constexpr std::string_view Layout = R"(
object Probe: TProbeForm
  BorderStyle = bsNone
  ClientWidth = 100
  ClientHeight = 100
  OnKeyPress = Key
  object Back: TImage
    Width = 100
    Height = 100
    OnClick = Clicked
    OnDblClick = DblClicked
    OnMouseDown = Down
    OnMouseUp = Up
  end
  object Under: TImage
    Left = 10
    Top = 10
    Width = 40
    Height = 40
    Cursor = crHandPoint
    OnClick = Clicked
    OnDblClick = DblClicked
    OnMouseDown = Down
    OnMouseUp = Up
  end
  object Over: TImage
    Left = 20
    Top = 20
    Width = 10
    Height = 10
    OnClick = Clicked
    OnMouseDown = Down
    OnMouseUp = Up
  end
  object Other: TImage
    Left = 60
    Top = 10
    Width = 20
    Height = 20
    Cursor = crHandPoint
    OnClick = Clicked
    OnMouseDown = Down
    OnMouseUp = Up
  end
  object Off: TImage
    Left = 70
    Top = 10
    Width = 10
    Height = 10
    Enabled = False
    OnClick = Clicked
    OnMouseDown = Down
    OnMouseUp = Up
  end
end
)";

class Routing : public FormsTest {
protected:
    void SetUp() override {
        probe(Layout);
        form->Show();
        null.runUntilIdle();
        window = &windowOf(*form);
    }
    Log run() {
        form->log.clear();
        null.runUntilIdle();
        return form->log;
    }
    NullWindow* window = nullptr;
};

struct MouseCase {
    const char* name;
    void (*input)(NullPlatform&, NullWindow&);
    bool hideOver;
    Log expected;
};

const MouseCase MouseCases[] = {
    {"left click: press, click before release",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {15, 15});
     },
     false,
     {"down Under L 5,5", "click Under", "up Under L 5,5"}},
    {"left and top edges belong to the control",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {10, 10});
     },
     false,
     {"down Under L 0,0", "click Under", "up Under L 0,0"}},
    {"right and bottom edges do not",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {50, 49});
     },
     false,
     {"down Back L 50,49", "click Back", "up Back L 50,49"}},
    {"the topmost control takes its whole rectangle",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {29, 29});
     },
     false,
     {"down Over L 9,9", "click Over", "up Over L 9,9"}},
    {"a hidden control takes nothing",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {25, 25});
     },
     true,
     {"down Under L 15,15", "click Under", "up Under L 15,15"}},
    {"a disabled control takes nothing",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {75, 15});
     },
     false,
     {"down Other L 15,5", "click Other", "up Other L 15,5"}},
    {"released outside: the pressed control gets the release, no click",
     [](NullPlatform& n, NullWindow& w) {
         n.press(w, Button::Left, {15, 15});
         n.release(w, Button::Left, {90, 90});
     },
     false,
     {"down Under L 5,5", "up Under L 80,80"}},
    {"pressed on one, released on another: no click on either",
     [](NullPlatform& n, NullWindow& w) {
         n.press(w, Button::Left, {65, 15});
         n.release(w, Button::Left, {15, 15});
     },
     false,
     {"down Other L 5,5", "up Other L -45,5"}},
    {"double-click: OnDblClick, a double press, no second click",
     [](NullPlatform& n, NullWindow& w) {
         n.doubleClick(w, {15, 15});
     },
     false,
     {"down Under L 5,5", "click Under", "up Under L 5,5", "dblclick Under",
      "down Under L 5,5 double", "up Under L 5,5"}},
    {"right button: the release goes to the control under the pointer",
     [](NullPlatform& n, NullWindow& w) {
         n.press(w, Button::Right, {90, 90});
         n.release(w, Button::Right, {15, 15});
     },
     false,
     {"down Back R 90,90", "up Under R 5,5"}},
    {"right click clicks nothing",
     [](NullPlatform& n, NullWindow& w) {
         n.click(w, {15, 15}, Button::Right);
     },
     false,
     {"down Under R 5,5", "up Under R 5,5"}},
    {"right double-click: a double press and no OnDblClick",
     [](NullPlatform& n, NullWindow& w) {
         n.doubleClick(w, {90, 90}, Button::Right);
     },
     false,
     {"down Back R 90,90", "up Back R 90,90", "down Back R 90,90 double", "up Back R 90,90"}},
    {"middle press on one, release on another",
     [](NullPlatform& n, NullWindow& w) {
         n.press(w, Button::Middle, {15, 15});
         n.release(w, Button::Middle, {90, 90});
     },
     false,
     {"down Under M 5,5", "up Back M 90,90"}},
    {"pointer moves and the wheel raise nothing",
     [](NullPlatform& n, NullWindow& w) {
         n.moveMouse(w, {15, 15});
         n.wheel(w, 1, {15, 15});
     },
     false,
     {}},
};

TEST_F(Routing, EachMouseSequenceReachesTheControlsTheHitRuleNames) {
    for (const MouseCase& c : MouseCases) {
        SCOPED_TRACE(c.name);
        control("Over").Visible = !c.hideOver;
        null.runUntilIdle();
        c.input(null, *window);
        EXPECT_EQ(run(), c.expected);
        EXPECT_FALSE(window->holdsCapture());
    }
}

// A window system may pair a press before the window was disabled (a modal
// dialog came), hidden or minimised with one after it, as Windows does: no
// double-click comes of the two.
TEST_F(Routing, APressBeforeADisableHideOrMinimiseAndOneAfterItAreNoDoubleClick) {
    const Log plain{"down Under L 5,5", "click Under", "up Under L 5,5"};
    const struct {
        const char* name;
        std::function<void(TProbeForm&, NullPlatform&, NullWindow&)> between;
        Log expected;
    } cases[] = {
        {"nothing between: a double-click",
         [](TProbeForm&, NullPlatform&, NullWindow&) {},
         {"dblclick Under", "down Under L 5,5 double", "up Under L 5,5"}},
        {"disabled and enabled again",
         [](TProbeForm& f, NullPlatform&, NullWindow&) {
             f.setWindowEnabled(false);
             f.setWindowEnabled(true);
         },
         plain},
        {"hidden and shown again",
         [](TProbeForm& f, NullPlatform&, NullWindow&) {
             f.Hide();
             f.Show();
         },
         plain},
        {"minimised by the form, restored by the user",
         [](TProbeForm& f, NullPlatform& n, NullWindow& w) {
             f.WindowState = forms::wsMinimized;
             n.runUntilIdle();
             n.restore(w);
         },
         plain},
        {"minimised by the window system, restored by the user",
         [](TProbeForm&, NullPlatform& n, NullWindow& w) {
             w.minimize();
             n.runUntilIdle();
             n.restore(w);
         },
         plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        null.click(*window, {15, 15});
        run();
        c.between(*form, null, *window);
        null.runUntilIdle();
        null.press(*window, Button::Left, {15, 15}, 0, true);
        null.release(*window, Button::Left, {15, 15});
        EXPECT_EQ(run(), c.expected);
    }
}

TEST_F(Routing, ALeftPressHoldsTheCaptureUntilItsRelease) {
    null.press(*window, Button::Left, {15, 15});
    run();
    EXPECT_TRUE(window->holdsCapture());
    null.moveMouse(*window, {90, 90});
    null.release(*window, Button::Left, {90, 90});
    run();
    EXPECT_FALSE(window->holdsCapture());
}

TEST_F(Routing, ThePointerShapeIsThatOfTheControlUnderIt) {
    const struct {
        platform::Point at;
        bool hideOver;
        Cursor expected;
    } cases[] = {
        {{15, 15}, false, Cursor::Hand}, {{25, 25}, false, Cursor::Arrow},
        {{25, 25}, true, Cursor::Hand},  {{90, 90}, false, Cursor::Arrow},
        {{75, 15}, false, Cursor::Hand}, // the disabled control gives way to Other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y << " hidden " << c.hideOver);
        control("Over").Visible = !c.hideOver;
        null.moveMouse(*window, {95, 95}); // from the arrow's place
        null.moveMouse(*window, c.at);
        run();
        EXPECT_EQ(window->cursor(), c.expected);
    }
}

TEST_F(Routing, TypedCharactersReachOnKeyPressAndOtherKeysNothing) {
    struct {
        const char* name;
        Key key;
        char32_t character;
        int repeats;
        Log expected;
    } cases[] = {
        {"Enter", Key::Enter, 13, 1, {"key 13"}},
        {"a held Enter repeats", Key::Enter, 13, 3, {"key 13", "key 13", "key 13"}},
        {"a letter", Key::Other, U'a', 1, {"key 97"}},
        {"an arrow types nothing", Key::Left, 0, 1, {}},
        {"Tab is spent on the focus", Key::Tab, 9, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        null.type(c.key, c.character, 0, c.repeats);
        EXPECT_EQ(run(), c.expected);
    }
}

TEST_F(Routing, AHiddenFormTakesNoInput) {
    form->Hide();
    null.click(*window, {15, 15});
    EXPECT_EQ(run(), Log{});
    EXPECT_EQ(null.fellThrough(), 2);
}

// A second form on the same layout, for handlers that destroy or close
// their own control or form.  Under's handlers log their event without the
// point and, for the one named, then do `deed` (each a lambda with captures,
// so that freeing a handler while it runs shows too).
class Destroying : public Routing {
protected:
    TProbeForm* makeForm() {
        TProbeForm* made = nullptr;
        app.CreateForm(made);
        forms::bindLayout(*made, Layout, "other.layout");
        made->Show();
        null.runUntilIdle();
        return made;
    }
    static forms::TControl& controlOf(TProbeForm& f, const std::string& name) {
        for (forms::TControl* c : f.controls()) {
            if (c->name() == name)
                return *c;
        }
        throw std::logic_error("no control " + name);
    }
    void bindUnder(TProbeForm& f, const std::string& event, std::function<void()> deed) {
        forms::TControl& under = controlOf(f, "Under");
        Log* log = &form->log; // the main form's log outlives the other form
        const auto handle = [log, event, deed](const std::string& what) {
            log->push_back(what + " Under");
            if (what == event)
                deed();
        };
        under.OnClick = [handle](forms::TObject*) {
            handle("click");
        };
        under.OnDblClick = [handle](forms::TObject*) {
            handle("dblclick");
        };
        under.OnMouseDown = [handle](forms::TObject*, forms::TMouseButton, forms::TShiftState, int,
                                     int) {
            handle("down");
        };
        under.OnMouseUp = [handle](forms::TObject*, forms::TMouseButton, forms::TShiftState, int,
                                   int) {
            handle("up");
        };
    }
};

struct DestroyCase {
    const char* name;
    const char* event; // Under's handler that destroys
    bool twice;        // a double-click rather than a click
    Log expected;      // what Under's and the other form's handlers see
};

// The events meant for the control after its handler go nowhere, the
// capture is given up, and the next input finds the control gone.
TEST_F(Destroying, AHandlerMayDestroyItsOwnControl) {
    const DestroyCase cases[] = {
        {"OnMouseDown", "down", false, {"down Under"}},
        {"OnClick", "click", false, {"down Under", "click Under"}},
        {"OnMouseUp", "up", false, {"down Under", "click Under", "up Under"}},
        {"OnDblClick",
         "dblclick",
         true,
         {"down Under", "click Under", "up Under", "dblclick Under"}},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TProbeForm* other = makeForm();
        NullWindow& w = windowOf(*other);
        forms::TControl* under = &controlOf(*other, "Under");
        bindUnder(*other, c.event, [under] { delete under; });
        form->log.clear();
        other->log.clear();
        if (c.twice)
            null.doubleClick(w, {15, 15});
        else
            null.click(w, {15, 15});
        null.runUntilIdle();
        Log seen = form->log;
        seen.insert(seen.end(), other->log.begin(), other->log.end());
        EXPECT_EQ(seen, c.expected);
        EXPECT_FALSE(w.holdsCapture());
        EXPECT_THROW(controlOf(*other, "Under"), std::logic_error);
        // The place is Back's now, and the form goes on as ever.
        other->log.clear();
        null.click(w, {15, 15});
        null.runUntilIdle();
        EXPECT_EQ(other->log, (Log{"down Back L 15,15", "click Back", "up Back L 15,15"}));
        delete other;
    }
}

// The form's window goes with it; the rest of the event reaches nobody and
// the other forms go on.
TEST_F(Destroying, AHandlerMayDestroyItsOwnForm) {
    const DestroyCase cases[] = {
        {"OnMouseDown", "down", false, {"down Under"}},
        {"OnClick", "click", false, {"down Under", "click Under"}},
        {"OnMouseUp", "up", false, {"down Under", "click Under", "up Under"}},
        {"OnDblClick",
         "dblclick",
         true,
         {"down Under", "click Under", "up Under", "dblclick Under"}},
    };
    for (const DestroyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TProbeForm* other = makeForm();
        NullWindow* w = &windowOf(*other);
        bindUnder(*other, c.event, [other] { delete other; });
        form->log.clear();
        if (c.twice)
            null.doubleClick(*w, {15, 15});
        else
            null.click(*w, {15, 15});
        null.runUntilIdle();
        EXPECT_EQ(form->log, c.expected);
        EXPECT_EQ(null.windows(), std::vector<NullWindow*>{&windowOf(*form)});
        EXPECT_EQ(app.components().size(), 1u);
        form->log.clear();
        null.click(*window, {15, 15});
        null.type(Key::Enter, 13);
        null.runUntilIdle();
        EXPECT_EQ(form->log, (Log{"down Under L 5,5", "click Under", "up Under L 5,5", "key 13"}));
    }
}

// A press whose handler closes the form: a modal one ends its loop with
// mrCancel, another one hides; either way the press ends there, its release
// clicks nothing, and the form works as before when it shows again.
TEST_F(Destroying, AHandlerMayCloseItsFormDuringAPress) {
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        TProbeForm* other = makeForm();
        if (modal)
            other->Hide();
        bindUnder(*other, "down", [other] { other->Close(); });
        form->log.clear();
        const auto pressAndRelease = [&] {
            NullWindow& w = windowOf(*other);
            null.press(w, Button::Left, {15, 15});
            null.release(w, Button::Left, {15, 15});
        };
        if (modal) {
            null.after(10, pressAndRelease);
            EXPECT_EQ(other->ShowModal(), forms::mrCancel);
            EXPECT_TRUE(windowOf(*form).enabled());
        } else {
            pressAndRelease();
        }
        null.runUntilIdle();
        EXPECT_EQ(form->log, Log{"down Under"});
        EXPECT_FALSE(other->Visible);
        EXPECT_FALSE(windowOf(*other).holdsCapture());
        EXPECT_FALSE(app.terminated());

        bindUnder(*other, "", [] {});
        other->Show();
        null.runUntilIdle();
        form->log.clear();
        null.click(windowOf(*other), {15, 15});
        null.runUntilIdle();
        EXPECT_EQ(form->log, (Log{"down Under", "click Under", "up Under"}));
        delete other;
    }
}

} // namespace
} // namespace formstest
