// Painting on the headless backend: background, stacking order, clipping,
// transparency, hidden controls, and repaints that come later in the loop.

#include "FormsFixture.h"

#include <memory>

namespace formstest {
namespace {

constexpr std::string_view Layout = R"(
object Probe: TProbeForm
  BorderStyle = bsNone
  ClientWidth = 60
  ClientHeight = 40
  Color = clNavy
  object Back: TImage
    Width = 40
    Height = 40
    OnClick = Clicked
  end
  object Pip: TImage
    Left = 10
    Top = 10
    Width = 10
    Height = 10
    Transparent = True
  end
  object Clipped: TImage
    Left = 40
    Top = 0
    Width = 10
    Height = 10
  end
  object Empty: TImage
    Left = 0
    Top = 30
    Width = 60
    Height = 10
  end
end
)";

constexpr std::uint32_t Red = 0xFFFF0000;
constexpr std::uint32_t Grey = 0xFFEFEFEF;
constexpr std::uint32_t Green = 0xFF00FF00;

// A picture of one colour, with `corner` at the bottom-left pixel and the
// pixel above it.
forms::TImage::PicturePtr picture(int w, int h, std::uint32_t colour, std::uint32_t corner) {
    auto p = std::make_shared<forms::Picture>();
    p->width = w;
    p->height = h;
    p->pixels.assign(std::size_t(w * h), colour);
    p->pixels[std::size_t((h - 1) * w)] = corner;
    p->pixels[std::size_t((h - 2) * w)] = corner;
    return p;
}

class Painting : public FormsTest {
protected:
    void SetUp() override {
        probe(Layout);
        image("Back").Picture = picture(40, 40, 0xFF0000FF, 0xFF0000FF); // blue
        image("Pip").Picture = picture(10, 10, Red, Grey);
        image("Clipped").Picture = picture(20, 20, Green, Green);
        form->Show();
        null.runUntilIdle();
    }
    forms::TImage& image(const std::string& name) {
        return dynamic_cast<forms::TImage&>(control(name));
    }
    platform::Colour at(int x, int y) { return windowOf(*form).pixel(x, y); }
};

TEST_F(Painting, ControlsPaintBackToFrontClippedToTheirRectangles) {
    EXPECT_EQ(at(5, 5), 0x0000FFu);   // Back
    EXPECT_EQ(at(15, 15), 0xFF0000u); // Pip over Back
    EXPECT_EQ(at(45, 5), 0x00FF00u);  // Clipped within its own 10 x 10
    EXPECT_EQ(at(55, 5), forms::clNavy);
    EXPECT_EQ(at(45, 15), forms::clNavy);
    EXPECT_EQ(at(50, 35), forms::clNavy); // a control without picture draws nothing
}

TEST_F(Painting, ATransparentPictureLeavesItsKeyColourUndrawn) {
    EXPECT_EQ(at(10, 19), 0x0000FFu); // the key pixel shows Back beneath
    EXPECT_EQ(at(10, 18), 0x0000FFu);
    image("Pip").Transparent = false;
    null.runUntilIdle();
    EXPECT_EQ(at(10, 19), 0xEFEFEFu);
}

TEST_F(Painting, OneHandlersChangesShowInOneLaterPaint) {
    NullWindow& window = windowOf(*form);
    form->controls()[0]->OnClick = [&](forms::TObject*) {
        image("Pip").Visible = false;
        image("Clipped").Visible = false;
        EXPECT_EQ(at(15, 15), 0xFF0000u); // nothing painted inside the handler
    };
    const int paints = window.paintCount();
    null.click(window, {5, 5});
    null.runUntilIdle();
    EXPECT_EQ(window.paintCount(), paints + 1);
    EXPECT_EQ(at(15, 15), 0x0000FFu);
    EXPECT_EQ(at(45, 5), forms::clNavy);
}

TEST_F(Painting, SettingVisibleToItsValueRepaintsNothing) {
    NullWindow& window = windowOf(*form);
    const int paints = window.paintCount();
    image("Pip").Visible = true;
    null.runUntilIdle();
    EXPECT_EQ(window.paintCount(), paints);
}

} // namespace
} // namespace formstest
