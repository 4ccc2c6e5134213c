// Both windows on screens of other densities than the 96 pixels per inch
// their layouts were made at, on the headless backend: the die window grows
// by the whole factor nearest the density ratio, each pixel a square block,
// its shape and hot areas with it; the About dialog's fonts grow by the
// density ratio and its places by the ratio of its font's text heights.
#include "forms/Scale.h"
#include "tests/ui/Program.h"

#include <vector>

namespace {

using platform::Point;
using platform::Rect;
using uitest::Program;

// The die window as shown with its first face: size, shape and every pixel.
struct Shown {
    platform::Size size;
    std::vector<Rect> shape;
    std::vector<platform::Colour> pixels;
    std::array<bool, 7> pips{};

    platform::Colour at(int x, int y) const { return pixels[std::size_t(y * size.width + x)]; }
};

Shown shownDieWindow(Program& program) {
    const platform::null::NullWindow& window = program.dieWindow();
    Shown shown{
        window.clientSize(), window.shape().value_or(std::vector<Rect>{}), {}, program.pips()};
    for (int y = 0; y < shown.size.height; ++y)
        for (int x = 0; x < shown.size.width; ++x)
            shown.pixels.push_back(window.holds({x, y}) ? window.pixel(x, y) : 0xFF000000u);
    return shown;
}

Shown dieWindowAt(int pixelsPerInch) {
    // The same seed at every density, so that each shows the same face.
    die::RandomSource = die::TRandomSource([] { return 4242u; });
    Program program(pixelsPerInch);
    program.showFirstFace();
    return shownDieWindow(program);
}

struct Density {
    int pixelsPerInch;
    int factor; // the die window's
};

class DieWindowAtDensity : public ::testing::TestWithParam<Density> {};

TEST_P(DieWindowAtDensity, IsTheDesignedWindowWithEveryPixelAndShapeRectangleEnlarged) {
    const auto [ppi, k] = GetParam();
    const Shown designed = dieWindowAt(96);
    const Shown scaled = dieWindowAt(ppi);

    EXPECT_EQ(scaled.size, (platform::Size{199 * k, 200 * k}));
    EXPECT_EQ(scaled.shape, forms::enlarged(designed.shape, k));
    ASSERT_EQ(scaled.pips, designed.pips);
    int differing = 0;
    for (int y = 0; y < scaled.size.height; ++y)
        for (int x = 0; x < scaled.size.width; ++x)
            differing += scaled.at(x, y) != designed.at(x / k, y / k);
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(, DieWindowAtDensity,
                         ::testing::Values(Density{120, 1}, Density{144, 1}, Density{192, 2},
                                           Density{288, 3}),
                         [](const ::testing::TestParamInfo<Density>& param) {
                             return std::to_string(param.param.pixelsPerInch) + "ppi";
                         });

// The rim buttons and the roll picture answer at their enlarged places; the
// corner of a hot area outside the shape stays outside.
TEST(DieWindowDensity, TakesInputAtTheEnlargedPlaces) {
    Program program(192);
    program.showFirstFace();
    platform::null::NullWindow& window = program.dieWindow();
    EXPECT_FALSE(window.holds({2 * 121, 2 * 1}));
    EXPECT_TRUE(window.holds({2 * 136, 2 * 1}));

    // The roll picture: a click there blanks the die.
    program.system.click(window, {2 * 20, 2 * 40});
    program.system.runUntilIdle();
    EXPECT_TRUE(program.blank());
    program.system.advance(100);
    EXPECT_FALSE(program.blank());

    // The minimise button's middle, enlarged.
    program.system.click(window, {2 * 166, 2 * 36});
    program.system.runUntilIdle();
    EXPECT_EQ(window.state(), platform::WindowState::Minimized);
}

// The dialog once it has loaded: each control's class, place, size and
// font height; its client area; its text height.
struct Dialog {
    struct Control {
        std::string className;
        std::string caption;
        Rect bounds;
        platform::Font font;
    };
    std::vector<Control> controls;
    Rect client;
    int textHeight = 0;
};

Dialog dialogOf() {
    Dialog dialog;
    for (forms::TControl* control : AboutForm->controls())
        dialog.controls.push_back({std::string(control->ClassName()), control->Caption,
                                   control->boundsRect(), control->font()->platformFont()});
    dialog.client = {0, 0, AboutForm->ClientWidth, AboutForm->ClientHeight};
    dialog.textHeight = AboutForm->TextHeight;
    return dialog;
}

Dialog aboutDialogAt(int pixelsPerInch) {
    Program program(pixelsPerInch);
    return dialogOf();
}

TEST(AboutDialogDensity, ScalesFontsByTheDensitiesAndPlacesByTheTextHeights) {
    const Dialog designed = aboutDialogAt(96);
    const Dialog scaled = aboutDialogAt(192);
    ASSERT_EQ(scaled.controls.size(), designed.controls.size());

    // The new text height is that of the form's font at its new height; the
    // headless backend's metrics make its ratio to 13 differ from 2.
    platform::null::NullPlatform metrics;
    EXPECT_EQ(scaled.textHeight, metrics.textExtent("0", {"MS Sans Serif", -22}).height);
    ASSERT_NE(scaled.textHeight, 26) << "the case must tell the two ratios apart";
    const auto place = [&](int v) {
        return forms::mulDiv(v, scaled.textHeight, 13);
    };

    EXPECT_EQ(scaled.client.right, place(designed.client.right));
    EXPECT_EQ(scaled.client.bottom, place(designed.client.bottom));
    for (std::size_t i = 0; i < designed.controls.size(); ++i) {
        const Dialog::Control& before = designed.controls[i];
        const Dialog::Control& after = scaled.controls[i];
        SCOPED_TRACE(before.className + " \"" + before.caption + "\"");
        EXPECT_EQ(after.font.pixelHeight, 2 * before.font.pixelHeight);
        EXPECT_EQ(after.bounds.left, place(before.bounds.left));
        EXPECT_EQ(after.bounds.top, place(before.bounds.top));
        if (before.className == "TLabel") {
            // Labels size themselves to their text in the larger font.
            const platform::Size text = metrics.textExtent(after.caption, after.font);
            EXPECT_EQ(after.bounds.width(), text.width);
            EXPECT_EQ(after.bounds.height(), text.height);
        } else if (before.className != "TImage") {
            // Neighbours that touched still touch: edges scale, not sizes.
            EXPECT_EQ(after.bounds.right, place(before.bounds.right));
            EXPECT_EQ(after.bounds.bottom, place(before.bounds.bottom));
        }
    }
}

TEST(AboutDialogDensity, EnlargesItsPicturesByTheWholeFactorOnly) {
    for (const auto [ppi, k] : {Density{144, 1}, Density{192, 2}}) {
        Program program(ppi);
        EXPECT_EQ(AboutForm->ImageIkonaProgramu->Width, 32 * k) << ppi;
        EXPECT_EQ(AboutForm->ImageIkonaProgramu->Height, 32 * k) << ppi;
        const forms::TBitBtn::PicturePtr glyph = AboutForm->buttonOK->Glyph;
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->width, 36 * k) << ppi;
        EXPECT_EQ(glyph->height, 18 * k) << ppi;
    }
}

// At densities far above the screen's room the dialog is cut down to the
// work area, as the die window is held to it; its scroll bars bring the
// rest into view, and the OK button takes its click where it shows.
TEST(AboutDialogDensity, FitsTheWorkAreaAndScrollsToWhatItCannotShow) {
    const struct {
        const char* name;
        int pixelsPerInch;
        Rect monitor, workArea;
        bool cut;
    } cases[] = {
        {"960 ppi on 1280x1024 with a panel", 960, {0, 0, 1280, 1024}, {0, 0, 1280, 994}, true},
        {"960 ppi on 320x240", 960, {0, 0, 320, 240}, {0, 0, 320, 240}, true},
        {"192 ppi on 1920x1080: room enough", 192, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(c.pixelsPerInch, {c.monitor}, {c.workArea});
        AboutForm->Show();
        program.system.runUntilIdle();
        platform::null::NullWindow& window = program.system.window(AboutForm->window());
        const platform::Edges frame = window.frameExtents().value_or(platform::Edges{});
        const platform::Size client = window.clientSize();
        const Rect outer{window.position().x, window.position().y,
                         window.position().x + frame.left + client.width + frame.right,
                         window.position().y + frame.top + client.height + frame.bottom};
        EXPECT_EQ(outer.intersection(c.workArea), outer);
        const forms::ScrollBar& horz = AboutForm->horzScrollBar();
        const forms::ScrollBar& vert = AboutForm->vertScrollBar();
        EXPECT_EQ(horz.shown(), c.cut);
        EXPECT_EQ(vert.shown(), c.cut);

        // Down to the end with the wheel, then rightwards by the bottom
        // bar's right arrow until the button shows, as the user goes there.
        for (int turn = 0; vert.shown() && turn < 10000; ++turn) {
            const int before = vert.position();
            program.system.wheel(window, -1, {10, 10});
            program.system.runUntilIdle();
            if (vert.position() == before)
                break;
        }
        const Rect view{0, 0, vert.shown() ? vert.rect().left : client.width,
                        horz.shown() ? horz.rect().top : client.height};
        const Rect ok = AboutForm->buttonOK->boundsRect();
        const auto okShown = [&] {
            return Rect{ok.left - horz.position(), ok.top - vert.position(),
                        ok.right - horz.position(), ok.bottom - vert.position()}
                .intersection(view);
        };
        for (int turn = 0; horz.shown() && okShown().empty() && turn < 10000; ++turn) {
            const int before = horz.position();
            const Rect bar = horz.rect();
            program.system.click(window, {bar.right - forms::ScrollBar::Size / 2,
                                          bar.top + forms::ScrollBar::Size / 2});
            program.system.runUntilIdle();
            if (horz.position() == before)
                break;
        }
        const Rect shown = okShown();
        ASSERT_FALSE(shown.empty());
        program.system.click(window,
                             {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2});
        program.system.runUntilIdle();
        EXPECT_EQ(AboutForm->ModalResult, forms::mrOk);
    }
}

// A window that lands on a monitor of another density fits itself to it by
// the rules it follows at start-up, from its design: moved to 192 pixels per
// inch and back, each window is, control by control and pixel for pixel,
// the one made at that density.
struct DialogShown {
    Dialog dialog;
    std::vector<platform::Colour> pixels;
    int iconWidth = 0;
    platform::Size glyph;
};

DialogShown shownAboutDialog(Program& program) {
    DialogShown shown{dialogOf(), {}, AboutForm->ImageIkonaProgramu->Width, {}};
    if (const forms::TBitBtn::PicturePtr glyph = AboutForm->buttonOK->Glyph)
        shown.glyph = {glyph->width, glyph->height};
    const platform::null::NullWindow& window = program.system.window(AboutForm->window());
    for (int y = 0; y < window.clientSize().height; ++y)
        for (int x = 0; x < window.clientSize().width; ++x)
            shown.pixels.push_back(window.pixel(x, y));
    return shown;
}

DialogShown aboutDialogShownAt(int pixelsPerInch) {
    Program program(pixelsPerInch);
    AboutForm->Show();
    program.system.runUntilIdle();
    return shownAboutDialog(program);
}

// Every pixel the same; the count of those that differ, where some do.
void expectSamePixels(const std::vector<platform::Colour>& actual,
                      const std::vector<platform::Colour>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    int differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        differing += actual[i] != expected[i];
    EXPECT_EQ(differing, 0);
}

void expectSameDialog(const DialogShown& actual, const DialogShown& expected) {
    ASSERT_EQ(actual.dialog.controls.size(), expected.dialog.controls.size());
    for (std::size_t i = 0; i < expected.dialog.controls.size(); ++i) {
        const Dialog::Control& a = actual.dialog.controls[i];
        const Dialog::Control& e = expected.dialog.controls[i];
        SCOPED_TRACE(e.className + " \"" + e.caption + "\"");
        EXPECT_EQ(a.bounds, e.bounds);
        EXPECT_EQ(a.font, e.font);
    }
    EXPECT_EQ(actual.dialog.client, expected.dialog.client);
    EXPECT_EQ(actual.dialog.textHeight, expected.dialog.textHeight);
    EXPECT_EQ(actual.iconWidth, expected.iconWidth);
    EXPECT_EQ(actual.glyph, expected.glyph);
    expectSamePixels(actual.pixels, expected.pixels);
}

void expectSameDieWindow(const Shown& actual, const Shown& expected) {
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.shape, expected.shape);
    EXPECT_EQ(actual.pips, expected.pips);
    expectSamePixels(actual.pixels, expected.pixels);
}

TEST(DensityChange, DieWindowMovedTo192AndBackIsTheWindowMadeThere) {
    const Shown at96 = dieWindowAt(96);
    const Shown at192 = dieWindowAt(192);
    die::RandomSource = die::TRandomSource([] { return 4242u; });
    Program program(96);
    program.showFirstFace();
    const platform::Point place = program.dieWindow().position();

    program.system.changeDensity(program.dieWindow(), 192);
    program.system.runUntilIdle();
    {
        SCOPED_TRACE("at 192");
        expectSameDieWindow(shownDieWindow(program), at192);
    }
    // The backend has put the window where the window system asked; the
    // form moves it no further.
    EXPECT_EQ(program.dieWindow().position(), place);
    EXPECT_EQ(MainForm->PixelsPerInch, 192);

    program.system.changeDensity(program.dieWindow(), 96);
    program.system.runUntilIdle();
    SCOPED_TRACE("back at 96");
    expectSameDieWindow(shownDieWindow(program), at96);
}

TEST(DensityChange, AboutDialogMovedTo192AndBackIsTheDialogMadeThere) {
    const DialogShown at96 = aboutDialogShownAt(96);
    const DialogShown at192 = aboutDialogShownAt(192);
    Program program(96);
    AboutForm->Show();
    program.system.runUntilIdle();
    platform::null::NullWindow& window = program.system.window(AboutForm->window());

    program.system.changeDensity(window, 192);
    program.system.runUntilIdle();
    {
        SCOPED_TRACE("at 192");
        expectSameDialog(shownAboutDialog(program), at192);
    }
    program.system.changeDensity(window, 96);
    program.system.runUntilIdle();
    SCOPED_TRACE("back at 96");
    expectSameDialog(shownAboutDialog(program), at96);
}

} // namespace
