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

// Pictures go to the window system once: a picture keeps its copy over any
// number of paints, and the copies live exactly as long as their pictures.
TEST_F(Painting, APictureIsMadeOnceForAllItsPaintsAndGoesWithItsPicture) {
    NullWindow& window = windowOf(*form);
    const int made = null.imagesMade();
    const std::size_t live = null.liveImages();
    EXPECT_EQ(live, 3u) << "one copy per picture drawn";
    for (int i = 0; i < 50; ++i) {
        window.invalidate({0, 0, 60, 40});
        null.runUntilIdle();
    }
    EXPECT_EQ(null.imagesMade(), made) << "a paint made its pictures again";

    // A new picture in place of an old one: the old copy goes with it.
    for (int i = 0; i < 100; ++i) {
        image("Clipped").Picture = picture(20, 20, Green, Green);
        null.runUntilIdle();
    }
    EXPECT_EQ(null.liveImages(), live) << "pictures no longer drawn are still held";
    EXPECT_EQ(at(45, 5), 0x00FF00u);
}

TEST_F(Painting, OnePictureDrawnPlainAndKeyedKeepsOneCopyOfEach) {
    // Pip and Clipped show the same picture, one see-through, one not.
    image("Clipped").Picture = image("Pip").picture();
    image("Clipped").Transparent = false;
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    const int made = null.imagesMade();
    for (int i = 0; i < 20; ++i) {
        window.invalidate({0, 0, 60, 40});
        null.runUntilIdle();
    }
    EXPECT_EQ(null.imagesMade(), made);
    EXPECT_EQ(at(10, 19), 0x0000FFu) << "the see-through one shows its key";
    EXPECT_EQ(at(40, 9), 0xEFEFEFu) << "the plain one draws it";
}

// A picture may outlive the platform it was drawn on (the button's stock
// glyph is a static): it is drawn on the next platform from a fresh copy, and
// its old copy is let go without touching the platform that ended.
TEST(PictureCopy, APictureOutlivingItsPlatformIsMadeAgainOnTheNext) {
    const auto kept = picture(4, 4, Red, Grey);
    const platform::Image* first = nullptr;
    {
        NullPlatform one;
        first = &kept->image(one);
        EXPECT_EQ(first->owner(), &one);
        EXPECT_EQ(&kept->image(one), first) << "made again on the same platform";
        EXPECT_EQ(one.imagesMade(), 1);
    }
    EXPECT_EQ(first->owner(), nullptr) << "the ended platform's copy still names it";
    NullPlatform two;
    const platform::Image& second = kept->image(two);
    EXPECT_EQ(second.owner(), &two);
    EXPECT_EQ(two.imagesMade(), 1);
    EXPECT_EQ(second.size(), (platform::Size{4, 4}));
    // A copy of the picture makes its own: the copy's pixels may change.
    forms::Picture copy = *kept;
    copy.pixels[0] = Green;
    EXPECT_NE(&copy.image(two), &second);
    EXPECT_EQ(two.liveImages(), 2u);
}

} // namespace
} // namespace formstest
