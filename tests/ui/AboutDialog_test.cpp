// The About dialog on the headless backend: what it shows after loading,
// its links, the ways it closes, and the die window before and after it.
#include "tests/DieWindowPlaces.h"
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
        // Each window's kind is its form's class, as Windows names the class.
        EXPECT_EQ(w.className(), "TAboutForm");
        EXPECT_EQ(program.system.window(MainForm->window()).className(), "TMainForm");
        EXPECT_EQ(w.position(), (Point{298, 197}));
        const std::optional<platform::Edges> frame = w.frameExtents();
        ASSERT_TRUE(frame.has_value()) << "a shown decorated window's frame is known";
        EXPECT_EQ(w.clientSize().width + frame->left + frame->right, 241);
        EXPECT_EQ(w.clientSize().height + frame->top + frame->bottom, 200);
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
        // Each with the dialog's window, which owns what the shell shows.
        const std::vector<const platform::Window*>& owners = program.system.targetOwners();
        for (std::size_t i = before; i < owners.size(); ++i)
            EXPECT_EQ(owners[i], f.window()) << all[i];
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
    program.system.click(program.dieWindow(), diewindow::InfoArea);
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

// Minimised from its title bar, the dialog has no taskbar entry to come back
// from and the die window is disabled: a press on the die window brings it
// back, in front and active, whichever button; its result is still its own.
TEST(AboutDialog, MinimisedItComesBackActiveOnAPressOnTheDieWindow) {
    Program program;
    for (const Button button : {Button::Left, Button::Right}) {
        SCOPED_TRACE(button == Button::Left ? "left" : "right");
        bool restored = false, active = false, inFront = false;
        const int result = program.openAnd([&] {
            NullWindow& w = program.dialog();
            w.minimize(); // the window manager's minimise button
            program.system.runUntilIdle();
            ASSERT_EQ(AboutForm->WindowState, forms::wsMinimized);
            ASSERT_FALSE(w.active());
            program.system.click(program.dieWindow(), {100, 170}, button);
            program.system.runUntilIdle();
            restored = w.state() == platform::WindowState::Normal &&
                       AboutForm->WindowState == forms::wsNormal;
            active = w.active();
            inFront = program.system.stacking().back() == &w;
            EXPECT_TRUE(AboutForm->buttonOK->Focused());
            program.system.type(Key::Enter, 13);
        });
        EXPECT_TRUE(restored) << "still minimised";
        EXPECT_TRUE(active) << "not active";
        EXPECT_TRUE(inFront);
        EXPECT_EQ(result, forms::mrOk) << "Enter after the restore did not reach OK";
        EXPECT_FALSE(AboutForm->Visible);
    }
}

TEST(AboutDialog, TheOkButtonShowsItsCheckMarkAndCaptionCentredTheFocusAndTheFrame) {
    Program program;
    const forms::Picture glyph = forms::resourcePicture("bbok.png"); // 2 images of 18 x 18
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

// On two monitors the dialog opens on the one the die window stands on, at
// its designed offset from that monitor's corner, inside its right and
// bottom edges.
TEST(AboutDialog, OpensOnTheMonitorOfTheDieWindowAtTheSameOffsetInsideIt) {
    const platform::Rect first{0, 0, 1280, 1024};
    const struct {
        const char* name;
        platform::Rect second;
        Point die;
        Point dialog;
    } cases[] = {
        {"the die window on the first monitor", {1280, 0, 2560, 1024}, {356, 219}, {298, 197}},
        {"the die window on the second", {1280, 0, 2560, 1024}, {1280 + 356, 219}, {1578, 197}},
        {"a second monitor below, offset", {200, 1024, 1800, 2224}, {500, 1300}, {498, 1221}},
        {"a small second monitor: pulled back inside",
         {1280, 100, 1680, 400},
         {1300, 150},
         {1680 - 241, 400 - 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.system.setMonitors({first, c.second});
        program.dieWindow().setPosition(c.die);
        program.system.runUntilIdle();
        ASSERT_EQ((Point{MainForm->Left, MainForm->Top}), c.die);
        Point shown{};
        program.openAnd([&] { shown = program.dialog().position(); });
        EXPECT_EQ(shown, c.dialog);
        EXPECT_EQ((Point{AboutForm->Left, AboutForm->Top}), c.dialog);
    }
}

// Opened again with the die window back on the first monitor, the dialog
// goes back there, at the offset it had on the second.
TEST(AboutDialog, FollowsTheDieWindowBackToTheFirstMonitor) {
    Program program;
    program.system.setMonitors({{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}});
    program.dieWindow().setPosition({1280 + 356, 219});
    program.system.runUntilIdle();
    program.openAnd([&] { program.dialog().setPosition({1280 + 100, 50}); });
    program.dieWindow().setPosition({356, 219});
    program.system.runUntilIdle();
    Point shown{};
    program.openAnd([&] { shown = program.dialog().position(); });
    EXPECT_EQ(shown, (Point{100, 50}));
}

// How many pixels of the rectangle show the colour.
int countOf(const NullWindow& w, const platform::Rect& r, platform::Colour colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += w.pixel(x, y) == colour;
    return n;
}

// Sized to 150 x 100, smaller than its controls both ways: a bar along the
// right and one along the bottom; the controls move under them as they
// scroll, for drawing and for clicks.  The headless backend draws a text as
// a block of its colour, so a label shows as a filled box.
TEST(AboutDialog, SizedSmallerItScrollsItsControlsWithTwoScrollBars) {
    Program program;
    const int tumbaloBottom = 5 + AboutForm->labelNazevProgramu->Height; // red above
    program.openAnd([&] {
        NullWindow& w = program.dialog();
        w.setClientSize({150, 100});
        program.system.runUntilIdle();
        const forms::ScrollBar& horz = AboutForm->horzScrollBar();
        const forms::ScrollBar& vert = AboutForm->vertScrollBar();
        ASSERT_TRUE(horz.shown());
        ASSERT_TRUE(vert.shown());
        EXPECT_EQ(vert.rect(), (platform::Rect{134, 0, 150, 84}));
        EXPECT_EQ(horz.rect(), (platform::Rect{0, 84, 134, 100}));
        // Two arrow buttons with black arrows, a white track, a raised thumb.
        for (const platform::Rect& arrowCell :
             {platform::Rect{134, 0, 150, 16}, platform::Rect{134, 68, 150, 84},
              platform::Rect{0, 84, 16, 100}, platform::Rect{118, 84, 134, 100}}) {
            EXPECT_GE(countOf(w, arrowCell, forms::clBlack), 16 + 15 + 10) << arrowCell.top;
            EXPECT_GT(countOf(w, arrowCell, forms::clBtnShadow), 10);
        }
        EXPECT_GT(countOf(w, {134, 16, 150, 68}, forms::clBtnHighlight), 16 * 20);
        EXPECT_GT(countOf(w, {16, 84, 118, 100}, forms::clBtnHighlight), 16 * 40);
        // "Made in Czech Republic" runs on under the right bar, clipped there.
        EXPECT_EQ(w.pixel(133, 66), forms::clWindowText);
        EXPECT_NE(w.pixel(141, 66), forms::clWindowText) << "the label shows in the bar";
        EXPECT_EQ(w.pixel(50, tumbaloBottom - 1), forms::clRed);

        // The down arrow: one step; the program's name moves up with it.
        program.system.click(w, {142, 76});
        program.system.runUntilIdle();
        EXPECT_EQ(vert.position(), forms::ScrollBar::Step);
        EXPECT_EQ(w.pixel(50, tumbaloBottom - 1 - 8), forms::clRed);
        EXPECT_NE(w.pixel(50, tumbaloBottom - 8), forms::clRed);
        program.system.click(w, {142, 8}); // the up arrow
        program.system.runUntilIdle();
        EXPECT_EQ(vert.position(), 0);

        // A click where the e-mail link will be opens nothing before the
        // page to the right, and the link there after it.
        const std::size_t before = program.system.openedTargets().size();
        program.system.click(w, {30, 81});
        program.system.runUntilIdle();
        EXPECT_EQ(program.system.openedTargets().size(), before);
        program.system.click(w, {100, 92}); // the track, right of the thumb
        program.system.runUntilIdle();
        EXPECT_EQ(horz.position(), 233 - 134) << "a page, up to the end";
        program.system.click(w, {30, 81});
        program.system.runUntilIdle();
        ASSERT_EQ(program.system.openedTargets().size(), before + 1);
        EXPECT_EQ(program.system.openedTargets().back(), "mailto:" + MakerEmail);

        // The thumb dragged to the end of its track: the bottom shows, the
        // maker's navy line well inside the view.
        program.system.press(w, Button::Left, {142, 20});
        program.system.moveMouse(w, {142, 70});
        program.system.release(w, Button::Left, {142, 70});
        program.system.runUntilIdle();
        const int bottom = 169 - 84; // the controls' extent less the view
        EXPECT_EQ(vert.position(), bottom);
        const int copyrightTop = AboutForm->LabelCopyRightPriv->Top - bottom;
        EXPECT_EQ(w.pixel(20, copyrightTop), forms::clNavy);
        EXPECT_NE(w.pixel(20, copyrightTop - 1), forms::clNavy);
        // The wheel, one click away from the user: three steps up.
        program.system.wheel(w, 1, {60, 40});
        program.system.runUntilIdle();
        EXPECT_EQ(vert.position(), bottom - 3 * forms::ScrollBar::Step);
        EXPECT_EQ(w.pixel(20, copyrightTop + 24), forms::clNavy);
        EXPECT_NE(w.pixel(20, copyrightTop + 23), forms::clNavy);
    });
}

// Sized back to fit, the bars go and everything is at its place again; on
// the whole screen, as maximised, nothing moves or stretches either.
TEST(AboutDialog, SizedBackOrMaximisedItShowsTheControlsAtTheirPlacesWithoutBars) {
    Program program;
    program.openAnd([&] {
        NullWindow& w = program.dialog();
        w.setClientSize({150, 100});
        program.system.runUntilIdle();
        program.system.wheel(w, -2, {60, 40});
        program.system.runUntilIdle();
        ASSERT_GT(AboutForm->vertScrollBar().position(), 0);
        for (const platform::Size size : {platform::Size{233, 173}, platform::Size{1272, 997}}) {
            SCOPED_TRACE(size.width);
            w.setClientSize(size);
            program.system.runUntilIdle();
            EXPECT_FALSE(AboutForm->horzScrollBar().shown());
            EXPECT_FALSE(AboutForm->vertScrollBar().shown());
            EXPECT_EQ(AboutForm->vertScrollBar().position(), 0);
            EXPECT_EQ(countOf(w, {134, 0, 150, 16}, forms::clBlack), 0) << "an arrow is left";
            EXPECT_EQ(w.pixel(50, 5), forms::clRed);
            EXPECT_EQ(w.pixel(10, 120), forms::clNavy);
            EXPECT_EQ((Point{AboutForm->buttonOK->Left, AboutForm->buttonOK->Top}),
                      (Point{72, 144}));
            EXPECT_EQ(AboutForm->buttonOK->Width, 75);
            EXPECT_EQ(w.pixel(72, 150), forms::clWindowFrame) << "the OK button's frame";
            program.system.click(w, {81, 81});
            program.system.runUntilIdle();
            EXPECT_EQ(program.system.openedTargets().back(), "mailto:" + MakerEmail);
        }
    });
}

namespace {

// A dialog nobody has seen opens no font: its labels are measured when it
// is first shown, before its window is, each once; opening it again measures
// none of them anew.
TEST(AboutDialog, MeasuresItsLabelsOnlyWhenFirstShownAndThenOnce) {
    Program program; // the die window shows its first face
    EXPECT_EQ(program.system.measured().size(), 0u) << program.system.measured().front().first;
    const forms::TLabel* labels[] = {
        AboutForm->labelNazevProgramu, AboutForm->labelVerze,
        AboutForm->labelVerze1,        AboutForm->labelDokoncenoPriv,
        AboutForm->labelDokonceno,     AboutForm->labelMadeInCzechRepPriv,
        AboutForm->labelEmail,         AboutForm->labelEmailPriv,
        AboutForm->labelWWW,           AboutForm->labelWwwPriv,
        AboutForm->LabelCopyRightPriv,
    };
    auto timesMeasured = [&](const forms::TLabel* label) {
        const std::string shown = label->Caption;
        return std::count_if(program.system.measured().begin(), program.system.measured().end(),
                             [&](const auto& m) { return m.first == shown; });
    };
    bool shownMeasured = false;
    program.openAnd([&] {
        shownMeasured = true;
        for (const forms::TLabel* label : labels) {
            SCOPED_TRACE(std::string(label->Name));
            EXPECT_EQ(timesMeasured(label), 1);
        }
    });
    EXPECT_TRUE(shownMeasured);
    // Its window shows its colour from the map on, however long the fonts
    // take; the die window's first paint covers it all at once.
    EXPECT_EQ(program.dialog().background(), std::optional<platform::Colour>(forms::clBtnFace));
    EXPECT_EQ(program.dieWindow().background(), std::nullopt);
    const std::size_t before = program.system.measured().size();
    program.openAnd([&] {});
    for (std::size_t i = before; i < program.system.measured().size(); ++i) {
        for (const forms::TLabel* label : labels)
            EXPECT_NE(program.system.measured()[i].first, std::string(label->Caption))
                << "measured again";
    }
}

// The pointer resting on the About button hints that text comes soon, so
// that a backend can ready its fonts before the click; moving over the rest
// of the ball does not, and the hint itself measures nothing.
TEST(AboutDialog, ThePointerOnItsButtonHintsThatTextComesAndMeasuresNothing) {
    Program program;
    NullWindow& die = program.dieWindow();
    for (const platform::Point at : {diewindow::Skin, diewindow::RollPicture, diewindow::CloseArea})
        program.system.moveMouse(die, at);
    program.system.runUntilIdle();
    EXPECT_EQ(program.system.textPreparations(), 0);
    program.system.moveMouse(die, diewindow::InfoArea);
    program.system.runUntilIdle();
    EXPECT_GE(program.system.textPreparations(), 1);
    EXPECT_EQ(program.system.measured().size(), 0u);
    EXPECT_FALSE(AboutForm->Visible);
}

} // namespace
