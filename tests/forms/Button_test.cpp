// Picture buttons and the keyboard focus on the headless backend: the tab
// order, which key clicks which button, the mouse's press and release, what
// a click does to the form, and how a button draws itself.

#include "FormsFixture.h"

namespace formstest {
namespace {

using platform::Button;
using platform::Key;
using platform::Point;
using Log = std::vector<std::string>;

// Yes comes second in tab order, No first and default; Skipped has no tab
// stop; Off is disabled.
constexpr std::string_view Layout = R"(
object Probe: TProbeForm
  BorderStyle = bsNone
  ClientWidth = 200
  ClientHeight = 100
  OnKeyPress = Key
  object Yes: TBitBtn
    Left = 10
    Top = 10
    Width = 75
    Height = 25
    Caption = "Ano"
    ModalResult = 6
    TabOrder = 1
    OnClick = Clicked
  end
  object No: TBitBtn
    Left = 100
    Top = 10
    Width = 75
    Height = 25
    Caption = "Ne"
    Default = True
    ModalResult = 7
    TabOrder = 0
    OnClick = Clicked
  end
  object Skipped: TBitBtn
    Left = 10
    Top = 50
    Width = 75
    Height = 25
    TabStop = False
    OnClick = Clicked
  end
  object Off: TBitBtn
    Left = 100
    Top = 50
    Width = 75
    Height = 25
    Enabled = False
    OnClick = Clicked
  end
end
)";

// The colours are written with a full alpha byte in front. The window's pixels are compared
// without it, so Green is read back as 0x00C000 and Grey as 0x909090.
constexpr std::uint32_t Olive = 0xFF808000;
constexpr std::uint32_t Green = 0xFF00C000;
constexpr std::uint32_t Grey = 0xFF909090;

// Two 10 x 8 images side by side, green and grey, each with an olive
// border row at the bottom that the key colour hides.
forms::TBitBtn::PicturePtr twoGlyphs() {
    auto p = std::make_shared<forms::Picture>();
    p->width = 20;
    p->height = 8;
    // The whole picture starts olive and the loop paints over rows 0 to 6 only, which leaves row 7
    // as the border of both images.
    p->pixels.assign(20 * 8, Olive);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 20; ++x)
            p->pixels[std::size_t(y * 20 + x)] = x < 10 ? Green : Grey;
    }
    return p;
}

// Every test begins with the layout above bound, the form shown and its events handled, so the
// form is active and the focus is already on No.
class Buttons : public FormsTest {
protected:
    void SetUp() override {
        probe(Layout);
        form->Show();
        null.runUntilIdle();
    }
    forms::TBitBtn& button(const std::string& name) {
        // Cast to a reference, so a control that is not a button throws std::bad_cast instead of
        // giving a null pointer.
        return dynamic_cast<forms::TBitBtn&>(control(name));
    }
    std::string focused() const {
        forms::TWinControl* c = form->ActiveControl;
        // ActiveControl is null when nothing on the form has the focus; that reads as "none" in
        // the checks.
        return c != nullptr ? c->name() : "none";
    }
    NullWindow& window() { return windowOf(*form); }
};

TEST_F(Buttons, TabMovesTheFocusAlongTheTabOrderAndTheFocusOutlivesHiding) {
    EXPECT_EQ(focused(), "No") << "the first in tab order, when the form became active";
    EXPECT_EQ(button("No").TabOrder, 0);
    EXPECT_EQ(button("Yes").TabOrder, 1);
    EXPECT_TRUE(button("No").Focused());

    // Only No and Yes can be reached by Tab, so both directions wrap round at once: from No
    // forward to Yes and on to No, then with Shift back past the beginning to Yes and to No again.
    const struct {
        platform::Modifiers modifiers;
        const char* then;
    } steps[] = {{0, "Yes"}, {0, "No"}, {platform::Shift, "Yes"}, {platform::Shift, "No"}};
    for (const auto& step : steps) {
        null.type(Key::Tab, U'\t', step.modifiers);
        null.runUntilIdle();
        EXPECT_EQ(focused(), step.then);
    }
    EXPECT_EQ(form->log, Log{}) << "Tab reaches no handler";

    // Yes is not the first in tab order, so finding the focus on it after the form is shown again
    // proves that it was remembered and not chosen anew.
    button("Yes").SetFocus();
    form->Hide();
    null.runUntilIdle();
    EXPECT_FALSE(button("Yes").Focused()) << "an inactive form shows no focus";
    form->Show();
    null.runUntilIdle();
    EXPECT_EQ(focused(), "Yes");
    EXPECT_TRUE(button("Yes").Focused());

    button("Yes").Visible = false;
    EXPECT_EQ(focused(), "none") << "a hidden control gives the focus up";
    // Off is disabled, and asking for the focus there is an error rather than a request quietly
    // ignored.
    EXPECT_THROW(button("Off").SetFocus(), forms::Exception);
}

// Each case starts with the focus on `focus`, with Cancel set on Yes where
// the case says so.
TEST_F(Buttons, EnterSpaceAndEscapeClickTheButtonTheyBelongToAndGoNoFurther) {
    // A click leaves the button's own ModalResult in the form, 7 for No and 6 for Yes. Where the
    // key belongs to no button, the form's key handler logs the character and the result stays 0.
    const struct {
        const char* name;
        const char* focus;
        bool yesCancels;
        Key key;
        char32_t character;
        platform::Modifiers modifiers;
        Log log;
        forms::TModalResult result;
    } cases[] = {
        {"Enter on the default button", "No", false, Key::Enter, 13, 0, {"click No"}, 7},
        {"Enter on another button clicks that one",
         "Yes",
         false,
         Key::Enter,
         13,
         0,
         {"click Yes"},
         6},
        {"Space on the focused button", "Yes", false, Key::Space, 32, 0, {"click Yes"}, 6},
        {"Shift+Enter is a character", "No", false, Key::Enter, 13, platform::Shift, {"key 13"}, 0},
        {"Escape without a cancel button", "No", false, Key::Escape, 27, 0, {"key 27"}, 0},
        {"Escape with one", "No", true, Key::Escape, 27, 0, {"click Yes"}, 6},
        {"a letter", "No", false, Key::Other, U'a', 0, {"key 97"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button(c.focus).SetFocus();
        // Set in every case, also to false, so that the one case with a cancel button does not
        // affect the next. The log and the result are cleared for the same reason.
        button("Yes").Cancel = c.yesCancels;
        form->log.clear();
        form->ModalResult = forms::mrNone;
        null.type(c.key, c.character, c.modifiers);
        null.runUntilIdle();
        EXPECT_EQ(form->log, c.log);
        EXPECT_EQ(form->ModalResult, c.result);
    }
}

TEST_F(Buttons, SpacePressesOnTheKeysPressAndClicksOnceOnItsRelease) {
    forms::TBitBtn& yes = button("Yes");
    yes.SetFocus();
    null.type(Key::Space, 32, 0, 3); // held: three presses, then the release
    // Handles exactly the three presses and leaves the release queued. Running until idle would
    // take the release too, and the held state could not be seen.
    for (int i = 0; i < 3; ++i)
        null.handleEvent();
    EXPECT_TRUE(yes.pressed());
    EXPECT_EQ(form->log, Log{}) << "no click, and no character, while held";
    // The fourth event is the release, and it alone makes the click.
    null.handleEvent();
    EXPECT_EQ(form->log, Log{"click Yes"});
    EXPECT_FALSE(yes.pressed());
}

TEST_F(Buttons, TheMouseClicksOnReleaseInsideAndTheButtonShowsPressedWhileOverIt) {
    forms::TBitBtn& yes = button("Yes");
    NullWindow& w = window();
    // Yes covers 10 to 84 across and 10 to 34 down, so 20,20 and 30,20 are on it, while 150,80 is
    // on the bare form below the buttons.
    null.press(w, Button::Left, {20, 20});
    null.runUntilIdle();
    EXPECT_TRUE(yes.pressed());
    EXPECT_EQ(focused(), "Yes") << "a press takes the focus";
    null.moveMouse(w, {150, 80});
    null.runUntilIdle();
    EXPECT_FALSE(yes.pressed()) << "off the button it springs back";
    null.moveMouse(w, {30, 20});
    null.runUntilIdle();
    EXPECT_TRUE(yes.pressed());
    // The pointer was last seen over the button, which still looked pressed. The release brings
    // its own place, outside, and that has to be enough to prevent the click.
    null.release(w, Button::Left, {150, 80});
    null.runUntilIdle();
    EXPECT_FALSE(yes.pressed());
    EXPECT_EQ(form->log, Log{}) << "released elsewhere: no click";

    const struct {
        const char* name;
        std::function<void()> input;
        Log log;
    } cases[] = {
        {"a click",
         [&] {
             null.click(w, {20, 20});
         },
         {"click Yes"}},
        {"a double-click is two clicks",
         [&] {
             // The second press of a double-click must count as a full press too, or quick
             // clicking would lose every other click.
             null.doubleClick(w, {20, 20});
         },
         {"click Yes", "click Yes"}},
        {"the right button",
         [&] {
             null.click(w, {20, 20}, Button::Right);
         },
         {}},
        {"a disabled button",
         [&] {
             // This point is on Off, whose OnClick is bound like the others', so the empty log
             // shows that being disabled is what stops the click.
             null.click(w, {120, 60});
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->log.clear();
        form->ModalResult = forms::mrNone;
        c.input();
        null.runUntilIdle();
        EXPECT_EQ(form->log, c.log);
        // Whatever clicked here was Yes, whose ModalResult is 6. Input that clicks nothing must
        // leave the result as it was reset.
        EXPECT_EQ(form->ModalResult, c.log.empty() ? forms::mrNone : 6);
    }
}

TEST_F(Buttons, AButtonDrawsItsGlyphAndCaptionCentredAsAPair) {
    forms::TBitBtn& no = button("No"); // default and focused
    no.Glyph = twoGlyphs();
    // Divides the picture, 20 pixels wide, into two images of 10. The first is drawn while the
    // button is enabled, the second while it is disabled.
    no.NumGlyphs = 2;
    null.runUntilIdle();
    NullWindow& w = window();
    // Measured with the button's own font, so the expected places below follow from the text's
    // real extent.
    const platform::Size text = null.textExtent("Ne", no.Font->platformFont());
    const int pair = 10 + no.Spacing + text.width;
    // The button is 75 by 25 at 100,10. With a Spacing of 4 and a caption 12 wide, the pair is 10
    // + 4 + 12 = 26 wide and starts at 100 + 49 / 2 = 124, halves being dropped. The glyph's top
    // is 10 + 17 / 2 = 18.
    const Point glyph{100 + (75 - pair) / 2, 10 + (25 - 8) / 2};
    // The 4 is the gap that `pair` takes from Spacing, so the two agree only while the button's
    // Spacing is 4.
    const Point caption{glyph.x + 10 + 4, 10 + (25 - text.height) / 2};

    // Checked with the button up, then held down by the mouse: the content
    // one pixel right and down.
    for (const int shift : {0, 1}) {
        SCOPED_TRACE(shift ? "pressed" : "up");
        if (shift) {
            // The button stays held after the loop, until the release below, so the pressed state
            // lasts for all the checks of this pass.
            null.press(w, Button::Left, {110, 15});
            null.runUntilIdle();
        }
        // The first image's two opposite corners, leaving out its olive row: 0,0 and 9,6.
        EXPECT_EQ(w.pixel(glyph.x + shift, glyph.y + shift), 0x00C000u);
        EXPECT_EQ(w.pixel(glyph.x + 9 + shift, glyph.y + 6 + shift), 0x00C000u);
        // The column just right of the first image. It would be grey if the whole picture were
        // drawn.
        EXPECT_EQ(w.pixel(glyph.x + 10 + shift, glyph.y + 3 + shift), forms::clBtnFace)
            << "only the first image";
        EXPECT_EQ(w.pixel(glyph.x + 5 + shift, glyph.y + 7 + shift), forms::clBtnFace)
            << "the key colour is transparent";
        // The caption's first and last columns must be painted and the one after it not, which
        // fixes both its place and its width. The checks count on text filling its measured extent
        // to the edges in its top row.
        EXPECT_EQ(w.pixel(caption.x + shift, caption.y + shift), forms::clWindowText);
        EXPECT_EQ(w.pixel(caption.x + text.width - 1 + shift, caption.y + shift),
                  forms::clWindowText);
        EXPECT_EQ(w.pixel(caption.x + text.width + shift, caption.y + shift), forms::clBtnFace);
    }
    // Let go in the form's lower-left corner, away from the buttons, so there is no click and the
    // button is drawn up again with the focus still on it.
    null.release(w, Button::Left, {0, 99});
    null.runUntilIdle();

    // The default and focused button's frame, and the focus rectangle's
    // dots 4 pixels inside (every other pixel from its corner).
    EXPECT_EQ(w.pixel(100, 20), forms::clWindowFrame);
    EXPECT_EQ(w.pixel(130, 10), forms::clWindowFrame);
    // The focus rectangle runs from 104,14 to 170,30, the last pixels being 175 - 4 - 1 and 35 - 4
    // - 1. Both corners are an even number of steps apart, so both carry a dot, and 105,14, one
    // step along, does not.
    EXPECT_EQ(w.pixel(104, 14), 0x000000u);
    EXPECT_EQ(w.pixel(170, 30), 0x000000u);
    EXPECT_NE(w.pixel(105, 14), 0x000000u);

    // Neither default nor focused: no frame, no dots; disabled: the second
    // image.
    no.Default = false;
    // No had the focus until here. It has to move to another button for the dots to go, just as
    // Default has to be cleared for the frame to go.
    button("Yes").SetFocus();
    no.Enabled = false;
    null.runUntilIdle();
    EXPECT_NE(w.pixel(130, 10), forms::clWindowFrame);
    EXPECT_NE(w.pixel(104, 14), 0x000000u);
    // The second image takes the place of the first, so the same pixel that was green is now grey.
    EXPECT_EQ(w.pixel(glyph.x, glyph.y), 0x909090u);
    EXPECT_EQ(w.pixel(caption.x, caption.y), forms::clBtnShadow) << "an embossed caption";
}

} // namespace
} // namespace formstest
