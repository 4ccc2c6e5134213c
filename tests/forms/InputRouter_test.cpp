// The input router on its own: a form that is never shown (so it has no
// platform window) holds the controls, and the test drives a router of its
// own with points as the form's scroll area would hand them on.  Each probe
// control logs what reaches it, with the point relative to it.

#include "FormsFixture.h"

#include <functional>
#include <memory>

namespace formstest {
namespace {

using platform::Button;
using platform::Key;
using Log = std::vector<std::string>;

class RouterProbe : public forms::TWinControl {
public:
    RouterProbe(forms::TForm& form, forms::InputRouter& router, Log& log, const std::string& name,
                platform::Rect bounds)
        : TWinControl(&form), router_(router), log_(log) {
        Name = name;
        setBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        Parent = &form;
        router_.added(*this);
    }
    // What the form does for a control that leaves it.
    ~RouterProbe() override { router_.removed(*this); }

    // Deletes the control from inside the named hook ("down", "click").
    std::string destroyIn;

    void mouseDown(forms::TMouseButton button, forms::TShiftState shift, int x, int y) override {
        log((shift & forms::ssDouble) ? "down double" : "down", button, x, y);
        if (destroyIn == "down")
            delete this;
    }
    void mouseUp(forms::TMouseButton button, forms::TShiftState, int x, int y) override {
        log("up", button, x, y);
    }
    void mouseMove(forms::TShiftState, int x, int y) override {
        log_.push_back("move " + name() + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void dblClick() override { log_.push_back("dblclick " + name()); }
    void click() override {
        log_.push_back("click " + name());
        if (destroyIn == "click")
            delete this;
    }
    void pressCancelled() override { log_.push_back("cancelled " + name()); }

private:
    void log(const char* what, forms::TMouseButton button, int x, int y) {
        log_.push_back(std::string(what) + " " + name() + " " + buttonName(button) + " " +
                       std::to_string(x) + "," + std::to_string(y));
    }

    forms::InputRouter& router_;
    Log& log_;
};

class InputRouterTest : public ::testing::Test {
protected:
    // Back fills the form; Under lies beneath Over; Hidden and Off stand
    // over Back's right part, one hidden, one disabled.  The tab order is
    // that of creation.
    InputRouterTest() {
        back = make("Back", {0, 0, 100, 100});
        under = make("Under", {10, 10, 50, 50});
        over = make("Over", {20, 20, 30, 30});
        hidden = make("Hidden", {60, 10, 80, 30});
        hidden->Visible = false;
        off = make("Off", {60, 40, 80, 60});
        off->Enabled = false;
    }
    // The form goes first: its controls tell the router as they go.
    ~InputRouterTest() override { delete form; }

    RouterProbe* make(const std::string& name, platform::Rect bounds) {
        return new RouterProbe(*form, router, log, name, bounds);
    }
    void press(platform::Point at, Button button = Button::Left) {
        router.mouseDown(button, at, true, 0, false);
    }
    void release(platform::Point at, Button button = Button::Left) {
        router.mouseUp(button, at, true, 0);
    }
    Log taken() { return std::exchange(log, {}); }

    NullPlatform null;
    forms::TApplication app{null};
    forms::TForm* form = new forms::TForm(&app);
    forms::InputRouter router{*form};
    Log log;
    RouterProbe* back;
    RouterProbe* under;
    RouterProbe* over;
    RouterProbe* hidden;
    RouterProbe* off;
};

TEST_F(InputRouterTest, HitTestGivesTheTopmostLiveControlAndThePointRelativeToIt) {
    ASSERT_EQ(form->window(), nullptr);
    const struct {
        platform::Point at;
        const char* control; // nullptr: none
        platform::Point local;
    } cases[] = {
        {{5, 5}, "Back", {5, 5}},      {{10, 10}, "Under", {0, 0}},
        {{49, 49}, "Under", {39, 39}}, {{50, 49}, "Back", {50, 49}}, // right edge excluded
        {{49, 50}, "Back", {49, 50}},                                // bottom edge excluded
        {{20, 20}, "Over", {0, 0}},    {{29, 25}, "Over", {9, 5}},
        {{30, 25}, "Under", {20, 15}}, {{65, 15}, "Back", {65, 15}}, // Hidden is skipped
        {{65, 45}, "Back", {65, 45}},                                // so is Off, disabled
        {{100, 50}, nullptr, {}},      {{-1, 5}, nullptr, {}},
    };
    for (const auto& c : cases) {
        const forms::InputRouter::Hit hit = router.hitTest(c.at);
        const std::string where = std::to_string(c.at.x) + "," + std::to_string(c.at.y);
        if (c.control == nullptr) {
            EXPECT_EQ(hit.control, nullptr) << where;
            continue;
        }
        ASSERT_NE(hit.control, nullptr) << where;
        EXPECT_EQ(hit.control->name(), c.control) << where;
        EXPECT_EQ(hit.local, c.local) << where;
    }
}

TEST_F(InputRouterTest, ALeftPressTakesTheCaptureAndItsReleaseGivesItUp) {
    press({25, 25});
    EXPECT_EQ(router.capture(), over);
    // Held, the press keeps to Over over Under and beyond the form.
    router.mouseMove({45, 45}, true, 0);
    router.mouseMove({120, -8}, false, 0);
    release({45, 45});
    EXPECT_EQ(router.capture(), nullptr);
    // Released outside Over: no click.
    EXPECT_EQ(taken(),
              (Log{"down Over L 5,5", "move Over 25,25", "move Over 100,-28", "up Over L 25,25"}));

    // Released inside: the click comes before the release.
    press({25, 25});
    release({28, 21});
    EXPECT_EQ(taken(), (Log{"down Over L 5,5", "click Over", "up Over L 8,1"}));

    // The second press of a double-click takes the capture too, but its
    // release is no click.
    router.mouseDown(Button::Left, {25, 25}, true, 0, true);
    EXPECT_EQ(router.capture(), over);
    release({25, 25});
    EXPECT_EQ(router.capture(), nullptr);
    EXPECT_EQ(taken(), (Log{"dblclick Over", "down double Over L 5,5", "up Over L 5,5"}));

    // The right button takes no capture: its release goes where it is.
    press({25, 25}, Button::Right);
    EXPECT_EQ(router.capture(), nullptr);
    release({45, 45}, Button::Right);
    EXPECT_EQ(taken(), (Log{"down Over R 5,5", "up Under R 35,35"}));
}

TEST_F(InputRouterTest, ACaptureGivenUpDuringThePressEndsItWithoutAClick) {
    press({25, 25});
    router.releaseCapture();
    EXPECT_EQ(router.capture(), nullptr);
    release({25, 25});
    EXPECT_EQ(taken(), (Log{"down Over L 5,5", "cancelled Over", "up Over L 5,5"}));
}

TEST_F(InputRouterTest, TabMovesTheFocusAlongTheTabOrderPastWhatCannotTakeIt) {
    under->TabStop = false;
    const struct {
        Key key;
        platform::Modifiers modifiers;
        RouterProbe* const* focused;
    } steps[] = {
        {Key::Tab, 0, &back},                 // none had it: the first
        {Key::Tab, 0, &over},                 // Under has no tab stop
        {Key::Tab, 0, &back},                 // Hidden and Off cannot focus: round
        {Key::Tab, platform::Shift, &over},   // backwards, round again
        {Key::Tab, platform::Control, &over}, // Ctrl+Tab is not Tab
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(router.keyDown(step.key, step.modifiers));
        EXPECT_EQ(router.focused(), *step.focused)
            << "at " << (router.focused() ? router.focused()->name() : "none");
    }
    // Over moved to the front: Tab goes from it to Back.
    router.moveInTabOrder(*over, 0);
    EXPECT_EQ(router.tabOrderOf(*over), 0);
    EXPECT_EQ(router.tabOrderOf(*back), 1);
    router.keyDown(Key::Tab, 0);
    EXPECT_EQ(router.focused(), back);
    // A control that goes takes the focus with it.
    delete back;
    EXPECT_EQ(router.focused(), nullptr);
    EXPECT_EQ(router.tabOrderOf(*over), 0);
    EXPECT_EQ(router.tabOrderOf(*under), 1);
}

// A capture holder that goes during its press takes the rest of the press,
// up to the release, with it; a click handler that destroys its control gets
// no release either.  The next press is routed as usual.
TEST_F(InputRouterTest, ACaptureHolderThatGoesTakesTheRestOfItsPressWithIt) {
    const struct {
        const char* destroyIn; // "" : deleted between the press and the release
        Log logged;
    } cases[] = {
        {"down", {"down Over L 5,5"}},
        {"", {"down Over L 5,5"}},
        {"click", {"down Over L 5,5", "click Over"}},
    };
    delete over;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("destroyed in ") + (*c.destroyIn ? c.destroyIn : "between"));
        over = make("Over", {20, 20, 30, 30});
        over->destroyIn = c.destroyIn;
        press({25, 25});
        if (*c.destroyIn == 0)
            delete over;
        release({25, 25});
        EXPECT_EQ(router.capture(), nullptr);
        EXPECT_EQ(taken(), c.logged);
        // Under, beneath, was not handed the press's end; now it takes its own.
        press({25, 25});
        release({25, 25});
        EXPECT_EQ(taken(), (Log{"down Under L 15,15", "click Under", "up Under L 15,15"}));
        EXPECT_EQ(router.capture(), nullptr);
    }
}

} // namespace
} // namespace formstest
