// Labels and bevels on the headless backend: a label's size follows the
// platform's measure of its text as shown, its font follows the form's
// until it has one of its own, and what it draws; the bevel's lines.

#include "FormsFixture.h"

namespace formstest {
namespace {

using platform::Point;

// Plain is given 99 x 99 without turning AutoSize off, so a size left over from the layout is easy
// to tell from a measured one. Own sets several parts of its font but no name, which leaves the
// name to come from the form. Fixed lies over the left 100 of Under's 120 columns, so at one
// height a pixel at x = 50 belongs to the label and one at x = 110 to the picture alone.
constexpr std::string_view Layout = R"(
object Probe: TProbeForm
  BorderStyle = bsNone
  ClientWidth = 120
  ClientHeight = 80
  Color = clNavy
  Font.Name = "Arial"
  Font.Height = -11
  object Under: TImage
    Left = 0
    Top = 50
    Width = 120
    Height = 30
  end
  object Plain: TLabel
    Left = 2
    Top = 3
    Width = 99
    Height = 99
    Caption = "Ahoj"
  end
  object Own: TLabel
    Left = 2
    Top = 20
    Caption = "Č&íslo"
    Font.Height = -19
    Font.Color = clRed
    Font.Style = [fsBold, fsItalic]
    Font.Charset = EASTEUROPE_CHARSET
  end
  object Fixed: TLabel
    Left = 0
    Top = 50
    Width = 100
    Height = 20
    AutoSize = False
    Caption = "x"
  end
  object Line: TBevel
    Left = 80
    Top = 2
    Width = 20
    Height = 6
  end
end
)";

class Labels : public FormsTest {
protected:
    // The picture is assigned here because the layout names none for Under. Showing the form is
    // left to paint(), since the size and font tests read their values without a shown window.
    void SetUp() override {
        probe(Layout);
        auto green = std::make_shared<forms::Picture>();
        green->width = 120;
        green->height = 30;
        green->pixels.assign(120 * 30, 0xFF00FF00u);
        dynamic_cast<forms::TImage&>(control("Under")).Picture = green;
    }
    forms::TLabel& label(const std::string& name) {
        return dynamic_cast<forms::TLabel&>(control(name));
    }
    // Measures with the label's font as it is at the time of the call, so an expectation taken
    // after a font change already uses the new font.
    platform::Size extent(const std::string& text, forms::TLabel& l) {
        return null.textExtent(text, l.Font->platformFont());
    }
    // The loop has to run after Show() before a test reads texts or pixels, because painting
    // happens there.
    void paint() {
        form->Show();
        null.runUntilIdle();
    }
};

TEST_F(Labels, AutoSizeTakesThePlatformsMeasureOfTheTextAsShown) {
    forms::TLabel& l = label("Plain");
    EXPECT_EQ(l.Width, extent("Ahoj", l).width) << "the layout's 99 x 99 is measured over";
    EXPECT_EQ(l.Height, extent("Ahoj", l).height);
    // An ampersand marks the character after it and is not shown, and a doubled one shows as one:
    // "A&&B" must measure like the three characters "A&B". With ShowAccelChar off, or with nothing
    // after it to mark, the ampersand stays in the text.
    const struct {
        const char* caption;
        bool showAccel;
        const char* shown;
    } cases[] = {
        {"Dokončeno", true, "Dokončeno"},
        {"&Soubor", true, "Soubor"},
        {"A&&B", true, "A&B"},
        {"&x", false, "&x"},
        {"konec&", true, "konec&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // Both properties may change the shown text. The size is read straight afterwards without
        // running the loop, so a measurement put off until the next paint would fail here.
        l.ShowAccelChar = c.showAccel;
        l.Caption = c.caption;
        EXPECT_EQ(l.Width, extent(c.shown, l).width);
        EXPECT_EQ(l.Height, extent(c.shown, l).height);
    }
    // The label still holds the last case's caption, which is why "konec&" is the text to measure.
    l.Font->Height = -30;
    EXPECT_EQ(l.Height, extent("konec&", l).height) << "a new font is measured again";
    l.Caption = "";
    EXPECT_EQ(l.Width, 0);
    EXPECT_EQ(l.Height, extent(" ", l).height) << "an empty label keeps a line's height";
    EXPECT_EQ(label("Fixed").Width, 100) << "without AutoSize the layout's size stays";
}

TEST_F(Labels, ALabelFollowsTheFormsFontUntilItHasOneOfItsOwn) {
    forms::TLabel& plain = label("Plain");
    forms::TLabel& own = label("Own");
    EXPECT_TRUE(plain.ParentFont);
    EXPECT_FALSE(own.ParentFont);
    EXPECT_EQ(plain.Font->Name, std::string("Arial"));
    EXPECT_EQ(own.Font->Name, std::string("Arial"))
        << "the parts it did not set came from the form";
    EXPECT_EQ(own.Font->Height, -19);
    EXPECT_EQ(own.Font->Charset, forms::EASTEUROPE_CHARSET);

    // The form's font changes after both labels have been bound. Plain must follow it, while Own
    // keeps even the name it once took from the form: one part of its own cuts the whole font off
    // from later changes.
    form->Font->Name = "Verdana";
    form->Font->Height = -16;
    EXPECT_EQ(plain.Font->Name, std::string("Verdana"));
    EXPECT_EQ(plain.Height, extent("Ahoj", plain).height) << "measured with the new font";
    EXPECT_EQ(own.Font->Name, std::string("Arial"));
    EXPECT_EQ(own.Font->Height, -19);

    // Going back to the parent's font drops every part set in the layout: the height goes from -19
    // to -16, and bold and italic are cleared.
    own.ParentFont = true;
    EXPECT_EQ(own.Font->Height, -16);
    EXPECT_EQ(own.Font->Style, 0u);
}

TEST_F(Labels, ALabelDrawsItsTextInItsFontOverItsFormsColour) {
    paint();
    NullWindow& w = windowOf(*form);
    // Looks for a piece of text drawn on its own and gives nullptr if there is none. The match is
    // exact, so a caption split at its accelerator has to be looked up piece by piece.
    const auto drawn = [&](const std::string& text) -> const platform::null::DrawnText* {
        for (const auto& t : w.texts()) {
            if (t.text == text)
                return &t;
        }
        return nullptr;
    };
    const auto* ahoj = drawn("Ahoj");
    ASSERT_NE(ahoj, nullptr);
    EXPECT_EQ(ahoj->at, (Point{2, 3}));
    EXPECT_EQ(ahoj->colour, forms::clWindowText);
    // Only face and height are named, so the other font attributes are compared with their
    // defaults.
    EXPECT_EQ(ahoj->font, (platform::Font{"Arial", -11}));

    // "Č&íslo": the í underlined where "Č" ends, the rest where "í" ends.
    forms::TLabel& own = label("Own");
    const auto* before = drawn("Č");
    const auto* accel = drawn("í");
    const auto* after = drawn("slo");
    // Stops the test here if a piece is missing, as the lines below dereference all three.
    ASSERT_TRUE(before && accel && after);
    EXPECT_FALSE(before->font.underline);
    EXPECT_TRUE(accel->font.underline);
    EXPECT_TRUE(accel->font.bold && accel->font.italic);
    EXPECT_EQ(accel->colour, forms::clRed);
    // Own starts at x = 2, so each piece begins at 2 plus the measured width of the text before
    // it.
    EXPECT_EQ(accel->at, (Point{2 + extent("Č", own).width, 20}));
    EXPECT_EQ(after->at, (Point{2 + extent("Čí", own).width, 20}));
    EXPECT_EQ(drawn("&"), nullptr);

    // Opaque: where its text does not reach, the label shows the form's
    // colour over the green picture beneath.
    EXPECT_EQ(w.pixel(50, 60), forms::clNavy);
    // Fixed ends at x = 99, so this pixel lies beside the label but still inside the picture.
    EXPECT_EQ(w.pixel(110, 60), 0x00FF00u);
}

// Each case: a bevel 20 x 6 at (80, 2), and what a few of its pixels show.
TEST_F(Labels, ABevelDrawsItsShapeLitAndShadedByItsStyle) {
    constexpr platform::Colour Lit = forms::clBtnHighlight;
    constexpr platform::Colour Shaded = forms::clBtnShadow;
    constexpr platform::Colour Back = forms::clNavy;
    struct Pixel {
        Point at;
        platform::Colour colour;
    };
    // The bevel covers x 80 to 99 and y 2 to 7, so the bottom line takes rows 6 and 7 and the
    // right line columns 98 and 99. A line is two pixels thick, one lit and one shaded, and
    // lowering it swaps them. In the box the bottom-left corner (80, 7) is shaded, so the bottom
    // edge wins over the lit left one there.
    const struct {
        const char* name;
        forms::TBevelShape shape;
        forms::TBevelStyle style;
        std::vector<Pixel> pixels;
    } cases[] = {
        {"raised top line",
         forms::bsTopLine,
         forms::bsRaised,
         {{{80, 2}, Lit},
          {{99, 2}, Lit},
          {{80, 3}, Shaded},
          {{99, 3}, Shaded},
          {{90, 4}, Back},
          {{100, 2}, Back},
          {{79, 2}, Back}}},
        {"lowered top line",
         forms::bsTopLine,
         forms::bsLowered,
         {{{90, 2}, Shaded}, {{90, 3}, Lit}}},
        {"raised bottom line",
         forms::bsBottomLine,
         forms::bsRaised,
         {{{90, 6}, Lit}, {{90, 7}, Shaded}, {{90, 2}, Back}}},
        {"raised left line",
         forms::bsLeftLine,
         forms::bsRaised,
         {{{80, 4}, Lit}, {{81, 4}, Shaded}, {{82, 4}, Back}}},
        {"raised right line",
         forms::bsRightLine,
         forms::bsRaised,
         {{{98, 4}, Lit}, {{99, 4}, Shaded}, {{97, 4}, Back}}},
        {"raised box",
         forms::bsBox,
         forms::bsRaised,
         {{{80, 2}, Lit},
          {{80, 7}, Shaded},
          {{99, 7}, Shaded},
          {{99, 3}, Shaded},
          {{90, 4}, Back}}},
        {"spacer", forms::bsSpacer, forms::bsRaised, {{{80, 2}, Back}, {{99, 7}, Back}}},
    };
    auto& bevel = dynamic_cast<forms::TBevel&>(control("Line"));
    // The window is painted once up front. Each case then depends on the property changes alone to
    // cause a repaint, and its Back pixels also show that the previous shape was erased: (80, 2)
    // is lit for the box and navy again for the spacer.
    paint();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bevel.Shape = c.shape;
        bevel.Style = c.style;
        null.runUntilIdle();
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(windowOf(*form).pixel(p.at.x, p.at.y), p.colour) << p.at.x << "," << p.at.y;
    }
}

TEST_F(Labels, FontMistakesAreLayoutErrors) {
    // The reader accepts all three lines as well formed; it is the binder that rejects the value,
    // the kind or the name.
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"  Font.Style = [fsHeavy]\n", "l.layout:3: fsHeavy is not a value of Font.Style"},
        {"  Font.Charset = 238\n", "l.layout:3: Font.Charset wants an identifier, not an integer"},
        {"  Font.Size = 8\n", "l.layout:3: TLabel has no property Font.Size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        forms::TForm* f = nullptr;
        app.CreateForm(f);
        const std::string layout =
            std::string("object F: TForm\nobject L: TLabel\n") + c.body + "end\nend\n";
        try {
            forms::bindLayout(*f, layout, "l.layout");
            ADD_FAILURE() << "no error";
        } catch (const forms::LayoutError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        // Each case binds to a fresh form, so what a failed binding left behind cannot meet the
        // next case.
        delete f;
    }
}

} // namespace
} // namespace formstest
