// The About dialog on the headless backend: what it shows after loading,
// its links, the ways it closes, and the die window before and after it.
#include "tests/ui/Program.h"

#include <functional>

namespace {

using platform::Button;
using platform::Key;
using platform::Point;
using platform::null::NullWindow;
using Targets = std::vector<std::string>;

// The maker's settings, as the build gave them to the layout.
const std::string MakerEmail = TUMBALO_MAKER_EMAIL;
const std::string MakerWeb = TUMBALO_MAKER_WEB;
const std::string Maker = TUMBALO_MAKER;

// The program with the die window showing its first face, and the dialog to
// open from there.
struct Program : uitest::Program {
    Program() { showFirstFace(); }

    NullWindow& dialog() { return system.window(AboutForm->window()); }

    // Shows the dialog modally: `inside` runs once it is up; then, if this
    // opening is still up, the window system asks it to close.  Returns the
    // modal result.
    int openAnd(std::function<void()> inside) {
        const int opening = ++openings;
        system.after(10, std::move(inside));
        system.after(20, [this, opening] {
            if (openings == opening && AboutForm->Visible)
                system.requestClose(dialog());
        });
        return AboutForm->ShowModal();
    }
    // Handles the input queued so far; then the modal result the dialog
    // has been given (mrNone: it stays open).
    int settle() {
        system.runUntilIdle();
        return AboutForm->ModalResult;
    }
    int openings = 0;

    // A client point just inside the control's upper-left corner.
    static Point on(const forms::TControl* control) {
        return {control->Left + 1, control->Top + 1};
    }
};

TEST(AboutDialog, LoadsItsWindowAndControlsAsDesigned) {
    Program program;
    TAboutForm& f = *AboutForm;
    EXPECT_FALSE(f.Visible);
    EXPECT_EQ(f.Caption, std::string("Tumbalo"));
    EXPECT_EQ(f.BorderStyle, forms::bsSizeable);
    EXPECT_EQ(f.Color, forms::clBtnFace);
    EXPECT_EQ(f.Font->platformFont(), (platform::Font{"MS Sans Serif", -11}));
    EXPECT_EQ(f.Font->Color, forms::clWindowText);
    EXPECT_EQ(f.Font->Charset, forms::DEFAULT_CHARSET);

    const forms::TFontStyles bold = forms::fsBold;
    const forms::TFontStyles link = forms::fsUnderline;
    const struct Row {
        forms::TControl* control;
        const char* className;
        Point at;
        platform::Size size; // of the controls that do not measure themselves
        std::string caption;
        const char* fontName;
        int fontHeight;
        forms::TFontStyles style;
        forms::TColor colour;
        forms::TFontCharset charset;
    } rows[] = {
        {f.labelNazevProgramu,
         "TLabel",
         {48, 5},
         {},
         "Tumbalo",
         "Arial",
         -19,
         bold,
         forms::clRed,
         forms::EASTEUROPE_CHARSET},
        {f.ImageIkonaProgramu, "TImage", {8, 8}, {32, 32}, "", nullptr, 0, 0, 0, 0},
        {f.labelVerze,
         "TLabel",
         {48, 32},
         {},
         "Verze",
         "Arial",
         -13,
         bold,
         forms::clNavy,
         forms::EASTEUROPE_CHARSET},
        {f.labelVerze1,
         "TLabel",
         {110, 32},
         {},
         "1.01",
         "Arial",
         -13,
         bold,
         forms::clNavy,
         forms::EASTEUROPE_CHARSET},
        {f.labelDokoncenoPriv,
         "TLabel",
         {108, 48},
         {},
         "28. 12. 2002",
         "MS Sans Serif",
         -11,
         0,
         forms::clWindowText,
         forms::DEFAULT_CHARSET},
        {f.labelDokonceno,
         "TLabel",
         {48, 48},
         {},
         "Dokončeno",
         "MS Sans Serif",
         -11,
         0,
         forms::clWindowText,
         forms::DEFAULT_CHARSET},
        {f.labelMadeInCzechRepPriv,
         "TLabel",
         {48, 60},
         {},
         "Made in Czech Republic",
         "MS Sans Serif",
         -11,
         0,
         forms::clWindowText,
         forms::DEFAULT_CHARSET},
        {f.Bevel1, "TBevel", {8, 74}, {225, 3}, "", nullptr, 0, 0, 0, 0},
        {f.labelEmail,
         "TLabel",
         {40, 80},
         {},
         "E-mail",
         "MS Sans Serif",
         -11,
         0,
         forms::clWindowText,
         forms::DEFAULT_CHARSET},
        {f.labelEmailPriv,
         "TLabel",
         {80, 80},
         {},
         MakerEmail,
         "MS Sans Serif",
         -11,
         link,
         forms::clBlue,
         forms::DEFAULT_CHARSET},
        {f.labelWWW,
         "TLabel",
         {40, 96},
         {},
         "www",
         "MS Sans Serif",
         -11,
         0,
         forms::clWindowText,
         forms::DEFAULT_CHARSET},
        {f.labelWwwPriv,
         "TLabel",
         {80, 96},
         {},
         MakerWeb + " ",
         "MS Sans Serif",
         -11,
         link,
         forms::clBlue,
         forms::DEFAULT_CHARSET},
        {f.LabelCopyRightPriv,
         "TLabel",
         {8, 120},
         {},
         Maker,
         "MS Sans Serif",
         -16,
         bold,
         forms::clNavy,
         forms::DEFAULT_CHARSET},
        {f.Bevel2, "TBevel", {6, 112}, {227, 3}, "", nullptr, 0, 0, 0, 0},
        {f.buttonOK,
         "TBitBtn",
         {72, 144},
         {75, 25},
         "OK",
         "MS Sans Serif",
         -11,
         0,
         forms::clWindowText,
         forms::DEFAULT_CHARSET},
    };
    ASSERT_EQ(f.controls().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.control->name());
        EXPECT_EQ(f.controls()[i], row.control) << "creation order";
        EXPECT_EQ(row.control->ClassName(), row.className);
        EXPECT_EQ((Point{row.control->Left, row.control->Top}), row.at);
        if (row.fontName == nullptr) {
            EXPECT_EQ(row.control->Width, row.size.width);
            EXPECT_EQ(row.control->Height, row.size.height);
            continue;
        }
        EXPECT_EQ(row.control->Caption, row.caption);
        forms::TFont& font = *row.control->Font;
        EXPECT_EQ(font.Name, std::string(row.fontName));
        EXPECT_EQ(font.Height, row.fontHeight);
        EXPECT_EQ(font.Style, row.style);
        EXPECT_EQ(font.Color, row.colour);
        EXPECT_EQ(font.Charset, row.charset);
        const platform::Size measured = program.system.textExtent(row.caption, font.platformFont());
        const platform::Size size = row.size.width != 0 ? row.size : measured;
        EXPECT_EQ(row.control->Width, size.width) << "labels take the measured size";
        EXPECT_EQ(row.control->Height, size.height);
    }
    EXPECT_EQ(f.ImageIkonaProgramu->Picture->width, 32);
    for (forms::TLabel* target : {f.labelEmailPriv, f.labelWwwPriv}) {
        EXPECT_EQ(target->Cursor, forms::crHandPoint);
        EXPECT_TRUE(target->OnClick);
    }
    EXPECT_FALSE(f.labelEmail->OnClick);
    EXPECT_FALSE(f.labelWWW->OnClick);
    for (forms::TBevel* bevel : {f.Bevel1, f.Bevel2}) {
        EXPECT_EQ(bevel->Shape, forms::bsTopLine);
        EXPECT_EQ(bevel->Style, forms::bsRaised);
    }
}

TEST(AboutDialog, TheOkKindSetsTheButtonUpWithTheSharedStockPicture) {
    Program program;
    forms::TBitBtn& ok = *AboutForm->buttonOK;
    EXPECT_EQ(ok.Kind, forms::bkOK);
    EXPECT_TRUE(ok.Default);
    EXPECT_FALSE(ok.Cancel);
    EXPECT_EQ(ok.ModalResult, forms::mrOk);
    EXPECT_EQ(ok.NumGlyphs, 2);
    ASSERT_NE(ok.glyph(), nullptr);
    EXPECT_EQ((platform::Size{ok.Glyph->width, ok.Glyph->height}), (platform::Size{36, 18}));
    EXPECT_EQ(ok.Layout, forms::blGlyphLeft);
    EXPECT_EQ(ok.Spacing, 4);
    EXPECT_EQ(ok.Margin, -1);
    EXPECT_EQ(ok.TabOrder, 0);

    // A caption the layout gives stays; one set in code before the kind
    // gives way to "OK".
    const struct {
        const char* body;
        const char* caption;
    } cases[] = {
        {"Kind = bkOK\n", "OK"},
        {"Caption = \"Dobře\"\nKind = bkOK\n", "Dobře"},
        {"Kind = bkOK\nCaption = \"Hotovo\"\n", "Hotovo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        forms::TForm* f = nullptr;
        program.application->CreateForm(f);
        forms::bindLayout(
            *f, std::string("object F: TForm\nobject B: TBitBtn\n") + c.body + "end\nend\n",
            "kind.layout");
        auto* b = dynamic_cast<forms::TBitBtn*>(f->controls().front());
        EXPECT_EQ(b->Caption, std::string(c.caption));
        EXPECT_EQ(b->glyph(), ok.glyph()) << "one picture for every OK button";
        delete f;
    }
    forms::TBitBtn inCode(AboutForm);
    inCode.Caption = "Dobře";
    inCode.Kind = forms::bkOK;
    EXPECT_EQ(inCode.Caption, std::string("OK"));
}

TEST(AboutDialog, OpensDecoratedAtItsPlaceAboveTheDieWindowWithTheFocusOnOk) {
    Program program;
    program.openAnd([&] {
        NullWindow& w = program.dialog();
        EXPECT_TRUE(w.visible());
        EXPECT_TRUE(w.active());
        EXPECT_TRUE(w.decorated());
        EXPECT_EQ(w.title(), "Tumbalo");
        EXPECT_EQ(w.position(), (Point{298, 197}));
        const platform::Rect frame = w.frameExtents();
        EXPECT_EQ(w.clientSize().width + frame.left + frame.right, 241);
        EXPECT_EQ(w.clientSize().height + frame.top + frame.bottom, 200);
        EXPECT_EQ(w.owner(), MainForm->window());
        EXPECT_FALSE(w.taskbarEntry());
        EXPECT_EQ(w.iconSize(), (platform::Size{16, 16}));
        EXPECT_FALSE(program.dieWindow().enabled());
        EXPECT_TRUE(AboutForm->buttonOK->Focused());
    });
}

TEST(AboutDialog, ALinkOpensItsTargetOnAClickThatStartsAndEndsOnIt) {
    Program program;
    TAboutForm& f = *AboutForm;
    const Point email = Program::on(f.labelEmailPriv);
    const Point web = Program::on(f.labelWwwPriv);
    const struct {
        const char* name;
        std::function<void(NullWindow&)> input;
        Targets opened;
    } cases[] = {
        {"the e-mail link",
         [&](NullWindow& w) { program.system.click(w, email); },
         {"mailto:" + MakerEmail}},
        {"the web link, its trailing blank included",
         [&](NullWindow& w) { program.system.click(w, web); },
         {MakerWeb + " "}},
        {"each click opens again",
         [&](NullWindow& w) {
             program.system.click(w, web);
             program.system.click(w, web);
         },
         {MakerWeb + " ", MakerWeb + " "}},
        {"a double click opens once",
         [&](NullWindow& w) { program.system.doubleClick(w, email); },
         {"mailto:" + MakerEmail}},
        {"pressed on one link, released on the other",
         [&](NullWindow& w) {
             program.system.press(w, Button::Left, email);
             program.system.release(w, Button::Left, web);
         },
         {}},
        {"the right button",
         [&](NullWindow& w) { program.system.click(w, email, Button::Right); },
         {}},
        {"the middle button",
         [&](NullWindow& w) { program.system.click(w, web, Button::Middle); },
         {}},
        {"the caption labels, the icon, a bevel",
         [&](NullWindow& w) {
             for (const forms::TControl* c : std::initializer_list<const forms::TControl*>{
                      f.labelEmail, f.labelWWW, f.ImageIkonaProgramu, f.Bevel1})
                 program.system.click(w, Program::on(c));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = program.system.openedTargets().size();
        bool stillOpen = false;
        program.openAnd([&] {
            c.input(program.dialog());
            stillOpen = program.settle() == forms::mrNone;
        });
        EXPECT_TRUE(stillOpen) << "a link leaves the dialog open";
        const Targets& all = program.system.openedTargets();
        EXPECT_EQ(Targets(all.begin() + std::ptrdiff_t(before), all.end()), c.opened);
    }
}

TEST(AboutDialog, ThePointerIsTheHandOverTheLinksOnly) {
    Program program;
    TAboutForm& f = *AboutForm;
    program.openAnd([&] {
        NullWindow& w = program.dialog();
        const struct {
            const forms::TControl* over;
            platform::Cursor cursor;
        } cases[] = {{f.labelEmailPriv, platform::Cursor::Hand},
                     {f.labelEmail, platform::Cursor::Arrow},
                     {f.labelWwwPriv, platform::Cursor::Hand},
                     {f.buttonOK, platform::Cursor::Arrow}};
        for (const auto& c : cases) {
            program.system.moveMouse(w, Program::on(c.over));
            program.system.runUntilIdle();
            EXPECT_EQ(w.cursor(), c.cursor) << c.over->name();
        }
    });
}

TEST(AboutDialog, OkEnterOrSpaceCloseWithOneTheWindowSystemWithTwoEscapeNot) {
    Program program;
    const struct {
        const char* name;
        std::function<void()> close;
        int result;
    } cases[] = {
        {"Enter", [&] { program.system.type(Key::Enter, 13); }, forms::mrOk},
        {"Space", [&] { program.system.type(Key::Space, 32); }, forms::mrOk},
        {"a click on OK",
         [&] { program.system.click(program.dialog(), Program::on(AboutForm->buttonOK)); },
         forms::mrOk},
        {"the close box, Close or Alt+F4", [&] { program.system.requestClose(program.dialog()); },
         forms::mrCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int given = -1;
        const int result = program.openAnd([&] {
            c.close();
            given = program.settle();
        });
        EXPECT_EQ(given, c.result) << "closed by this input";
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(AboutForm->Visible);
    }
    int afterEscape = -1;
    program.openAnd([&] {
        program.system.type(Key::Escape, 27);
        afterEscape = program.settle();
    });
    EXPECT_EQ(afterEscape, forms::mrNone) << "Escape closed the dialog";
}

TEST(AboutDialog, TheEnterThatClosesItDoesNotRollAndTheDieWindowTakesKeysAgain) {
    Program program;
    const std::array<bool, 7> face = program.pips();
    const std::uint32_t state = die::RandomSource.state();
    bool opened = false;
    program.system.after(10, [&] {
        opened = AboutForm->Visible;
        program.system.type(Key::Enter, 13);
    });
    program.system.click(program.dieWindow(), {136, 15}); // the information button
    program.system.advance(300);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(AboutForm->Visible);
    EXPECT_EQ(program.system.activeWindow(), &program.dieWindow());
    EXPECT_TRUE(program.dieWindow().enabled());
    EXPECT_EQ(program.pips(), face) << "the closing Enter rolled the die";
    EXPECT_EQ(die::RandomSource.state(), state);
    EXPECT_FALSE(MainForm->timer->Enabled);

    program.system.type(Key::Enter, 13);
    program.system.runUntilIdle();
    EXPECT_EQ(program.pips(), (std::array<bool, 7>{})) << "the next Enter rolls";
}

TEST(AboutDialog, OpensAgainWhereTheUserLeftItWithTheFocusOnOk) {
    Program program;
    program.openAnd([&] {
        // The user moves and sizes the window with the window manager.
        program.dialog().setPosition({400, 300});
        program.dialog().setClientSize({300, 150});
        program.system.type(Key::Enter, 13);
    });
    program.openAnd([&] {
        NullWindow& w = program.dialog();
        EXPECT_EQ(w.position(), (Point{400, 300}));
        EXPECT_EQ(w.clientSize(), (platform::Size{300, 150}));
        EXPECT_TRUE(AboutForm->buttonOK->Focused());
        EXPECT_EQ(AboutForm->buttonOK->Left, 72) << "controls keep their places";
    });
    EXPECT_EQ((Point{AboutForm->Left, AboutForm->Top}), (Point{400, 300}));
}

TEST(AboutDialog, TheOkButtonShowsItsCheckMarkAndCaptionCentredTheFocusAndTheFrame) {
    Program program;
    const forms::Picture glyph =
        forms::decodePng(forms::resource("bbok.png"), "bbok.png"); // 2 images of 18 x 18
    program.openAnd([&] {
        program.system.runUntilIdle();
        NullWindow& w = program.dialog();
        const forms::TBitBtn& ok = *AboutForm->buttonOK;
        const platform::Size text =
            program.system.textExtent("OK", AboutForm->Font->platformFont());
        const int pair = 18 + 4 + text.width;
        const Point g{72 + (75 - pair) / 2, 144 + (25 - 18) / 2};
        const Point t{g.x + 18 + 4, 144 + (25 - text.height) / 2};
        const std::uint32_t key = glyph.keyColour();
        int markPixels = 0;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 18; ++x) {
                const std::uint32_t p = glyph.at(x, y);
                const platform::Colour expected = p == key ? forms::clBtnFace : p & 0xFFFFFFu;
                // The focus rectangle's dots may cross the glyph's cell.
                if (y + g.y == ok.Top + 4 || y + g.y == ok.Top + ok.Height - 5)
                    continue;
                markPixels += p != key;
                EXPECT_EQ(w.pixel(g.x + x, g.y + y), expected) << x << "," << y;
            }
        }
        EXPECT_GT(markPixels, 30) << "the enabled check mark";
        EXPECT_EQ(w.pixel(t.x, t.y), forms::clWindowText);
        EXPECT_EQ(w.pixel(t.x + text.width - 1, t.y + text.height - 1), forms::clWindowText);
        EXPECT_EQ(w.pixel(t.x + text.width, t.y), forms::clBtnFace);
        EXPECT_EQ(w.pixel(72, 150), forms::clWindowFrame) << "the default button's frame";
        EXPECT_EQ(w.pixel(76, 148), 0x000000u) << "the focus rectangle";
    });
}

} // namespace
