// The skin: it frames its form, stays at 0, 0, fills the client area, shapes
// the window from Mask2 and turns a left press into a window move.

#include "FormsFixture.h"
#include "forms/Region.h"

namespace formstest {
namespace {

using platform::Button;
using platform::Rect;
using Log = std::vector<std::string>;

// Puts a skin on a probe form on the headless platform and checks frame, shape and mouse handling
// by what the null window reports and what the form logs. SetUp binds the layout but shows
// nothing, so a test that needs a visible window calls Show itself. Mouse input is queued and
// reaches the controls when the loop runs. The layout places the skin at 5, 7 with a size of 10 by
// 10, values the first test expects to find replaced.
constexpr std::string_view Layout = R"(
object Skinned: TProbeForm
  BorderStyle = bsSizeable
  Left = 100
  Top = 50
  ClientWidth = 40
  ClientHeight = 30
  object Skin: TCoolForm
    Left = 5
    Top = 7
    Width = 10
    Height = 10
    Align = alClient
    OnDblClick = DblClicked
    OnMouseDown = Down
    OnMouseUp = Up
  end
  object Spot: TImage
    Left = 30
    Top = 20
    Width = 5
    Height = 5
    OnClick = Clicked
  end
end
)";

class CoolForm : public FormsTest {
protected:
    void SetUp() override {
        probe(Layout);
        // The reference cast throws if the layout yields another class, so no test goes on with a
        // null skin.
        skin = &dynamic_cast<forms::TCoolForm&>(control("Skin"));
    }
    Log run() {
        // Clearing comes first, so the result holds only what this turn of the loop delivers;
        // input must be queued before the call.
        form->log.clear();
        null.runUntilIdle();
        return form->log;
    }
    forms::TCoolForm* skin = nullptr;
};

TEST_F(CoolForm, FramesItsFormAndFillsTheClientAreaAtTheOrigin) {
    EXPECT_EQ(form->BorderStyle, forms::bsNone);
    EXPECT_EQ(skin->boundsRect(), (Rect{0, 0, 40, 30}));
    skin->Left = 12;
    EXPECT_EQ(skin->Left, 0);
    form->ClientWidth = 50;
    EXPECT_EQ(skin->boundsRect(), (Rect{0, 0, 50, 30}));
    form->Show();
    EXPECT_FALSE(windowOf(*form).decorated());
}

TEST_F(CoolForm, Mask2ShapesTheWindowOnlyWhenItHoldsARegion) {
    // Right and bottom edges are excluded: rows 0 to 9 cover x 2 to 29, rows 10 to 29 the full
    // width of 40.
    const std::vector<Rect> banded{{2, 0, 30, 10}, {0, 10, 40, 30}};
    std::vector<std::uint8_t> unusable = forms::encodeMask(banded);
    unusable[4] = 31; // a header size no region data has
    const struct {
        const char* name;
        std::vector<std::uint8_t> stored;
        std::optional<std::vector<Rect>> expected;
    } cases[] = {
        {"byte count 0", {0, 0, 0, 0}, std::nullopt},
        {"unusable region data", unusable, std::nullopt},
        {"a region", forms::encodeMask(banded), banded},
    };
    // The region comes last, so the two earlier cases meet a window that has had no shape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        skin->applyMask2(c.stored);
        ASSERT_NE(form->window(), nullptr); // made for the shape, not yet shown
        EXPECT_FALSE(windowOf(*form).visible());
        EXPECT_EQ(windowOf(*form).shape(), c.expected);
    }
}

TEST_F(CoolForm, OutsideTheShapeNothingIsDrawnAndNothingTakesTheMouse) {
    skin->applyMask2(forms::encodeMask(std::vector<Rect>{{2, 0, 30, 10}, {0, 10, 40, 30}}));
    form->Show();
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    EXPECT_EQ(window.pixel(1, 5), 0u); // never painted
    EXPECT_EQ(window.pixel(2, 5), forms::clBtnFace);
    // The right button is used because a left press would start a move. At y 5 the shape ends at x
    // 30, so 35 is outside; at y 15 it reaches 40, so 35 hits the skin.
    null.click(window, {35, 5}, Button::Right);
    EXPECT_EQ(run(), Log{});
    null.click(window, {35, 15}, Button::Right);
    EXPECT_EQ(run(), (Log{"up Skin R 35,15"}));
}

TEST_F(CoolForm, ALeftPressMovesTheWindowInsteadOfOnMouseDown) {
    form->Show();
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    null.press(window, Button::Left, {10, 10});
    null.moveMouse(window, {15, 13});
    null.release(window, Button::Left, {15, 13});
    EXPECT_EQ(run(), Log{}); // the window system swallows the move's release
    EXPECT_EQ(window.moveStarts(), 1);
    EXPECT_FALSE(window.holdsCapture());
    // The layout's 100, 50 plus the drag from 10, 10 to 15, 13.
    EXPECT_EQ(window.position(), (platform::Point{105, 53}));
    EXPECT_EQ(form->Left, 105); // told by the window
    // A press elsewhere than the skin does not move it.
    null.click(window, {31, 21});
    EXPECT_EQ(run(), Log{"click Spot"});
    EXPECT_EQ(window.moveStarts(), 1);
}

TEST_F(CoolForm, InADoubleClickOnDblClickFiresBeforeTheMove) {
    form->Show();
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    // No count can be -1, so a handler that never ran fails the check below.
    int movesAtDblClick = -1;
    skin->OnDblClick = [&](forms::TObject*) {
        movesAtDblClick = window.moveStarts();
    };
    null.doubleClick(window, {10, 10});
    run();
    EXPECT_EQ(movesAtDblClick, 1); // the first press moved once
    EXPECT_EQ(window.moveStarts(), 2);
}

TEST_F(CoolForm, NoPressRaisesOnMouseDownEveryReleaseRaisesOnMouseUp) {
    form->Show();
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    null.click(window, {3, 4}, Button::Right);
    null.click(window, {3, 4}, Button::Middle);
    EXPECT_EQ(run(), (Log{"up Skin R 3,4", "up Skin M 3,4"}));
    EXPECT_EQ(window.moveStarts(), 0);
}

} // namespace
} // namespace formstest
