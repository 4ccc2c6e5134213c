// The default error display and the fatal start-up report.

#include "FormsFixture.h"
#include "forms/MessageBox.h"

namespace formstest {
namespace {

using platform::Button;
using platform::Key;

// Checks how error text is finished and how the error box looks, behaves and closes. The box runs
// the event loop inside the call that raised the error, so a test must schedule its look at the
// box and the input that closes it before making that call. The ErrorDisplay tests go through an
// application and its forms, while the FatalError tests use a bare platform. What a scheduled
// callback sees is kept in locals and checked once the box is gone.
TEST(FullStop, IsAppendedWhenTheLastCharacterComesAfterTheFullStop) {
    // The last byte is compared with "." (0x2E): ")", "!", "," and "-" have lower codes and get
    // nothing, "/" is 0x2F and gets a stop. The comparison must be unsigned, or 0x8D could count
    // as negative and the last case would fail.
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Not enough timers available", "Not enough timers available."},
        {"x.", "x."},
        {"", ""},
        {"(a)", "(a)"},
        {"stop!", "stop!"},
        {"a,", "a,"},
        {"a-", "a-"},
        {"a/", "a/."},
        {"code 5", "code 5."},
        {"Dokon\xC4\x8D", "Dokon\xC4\x8D."}, // a byte above 0x7F counts as above "."
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::withFullStop(c.message), c.shown) << '"' << c.message << '"';
}

// Joins the texts in the order they were drawn, each closed by a bar, so one comparison also
// catches a missing, extra or misplaced text.
std::string allText(const NullWindow& window) {
    std::string text;
    for (const platform::null::DrawnText& drawn : window.texts())
        text += drawn.text + "|";
    return text;
}

constexpr std::string_view Layout = R"(
object Probe: TProbeForm
  BorderStyle = bsNone
  ClientWidth = 100
  ClientHeight = 100
  object Back: TImage
    Width = 100
    Height = 100
    OnClick = Clicked
  end
end
)";

class ErrorDisplay : public FormsTest {
protected:
    void SetUp() override {
        app.Title = "Tumbalo";
        probe(Layout);
        form->Show();
        null.runUntilIdle();
        // Taken after Show, when the form has its window.
        window = &windowOf(*form);
    }
    NullWindow* window = nullptr;
};

struct Dismissal {
    const char* name;
    // A plain function pointer: the lambdas below capture nothing, so the platform and the box are
    // passed in.
    void (*dismiss)(NullPlatform&, NullWindow& box);
};

const Dismissal Dismissals[] = {
    {"Enter",
     [](NullPlatform& n, NullWindow&) {
         n.type(Key::Enter, 13);
     }},
    {"Space",
     [](NullPlatform& n, NullWindow&) {
         n.type(Key::Space, 32);
     }},
    {"a click on OK",
     [](NullPlatform& n, NullWindow& box) {
         const platform::Size s = box.clientSize();
         // Measured from the box's own size: half way across and 23 pixels above the bottom edge,
         // so the click finds the button whatever the width.
         n.click(box, {s.width / 2, s.height - 12 - 11});
     }},
    {"a close request",
     [](NullPlatform& n, NullWindow& box) {
         n.requestClose(box);
     }},
};

TEST_F(ErrorDisplay, ShowsTheMessageInAStopBoxModalToTheApplicationThenTheLoopGoesOn) {
    int clicks = 0;
    control("Back").OnClick = [&](forms::TObject*) {
        ++clicks;
        throw forms::EOutOfResources("Not enough timers available");
    };
    for (const Dismissal& d : Dismissals) {
        SCOPED_TRACE(d.name);
        // A callback that never runs reports no failure, and a failed ASSERT inside it leaves only
        // the callback; this flag lets the test body notice the first case.
        bool inspected = false;
        null.after(10, [&] {
            NullWindow* box = boxWindow();
            ASSERT_NE(box, nullptr);
            inspected = true;
            EXPECT_EQ(box->title(), "Tumbalo");
            EXPECT_EQ(allText(*box), "Not enough timers available.|OK|");
            EXPECT_TRUE(box->visible());
            EXPECT_TRUE(box->active());
            EXPECT_EQ(box->owner(), form->window());
            EXPECT_FALSE(window->enabled());
            // The icon's corner is at 12, 12. Its middle row is 16 down, where the disc reaches
            // almost to the left edge; 15, 15 is near the centre and 1, 1 is in the corner outside
            // the disc.
            EXPECT_EQ(box->pixel(12 + 3, 12 + 16), 0xE00000u);       // the red disc
            EXPECT_EQ(box->pixel(12 + 15, 12 + 15), 0xFFFFFFu);      // its white cross
            EXPECT_EQ(box->pixel(12 + 1, 12 + 1), forms::clBtnFace); // around it
            // Last, because the box must not be used once it has been told to close.
            d.dismiss(null, *box);
        });
        // The count runs on through all the rounds, so each round checks for one more click; that
        // also shows the window takes input again after the previous box.
        const int before = clicks;
        null.click(*window, {50, 50});
        null.runUntilIdle();
        EXPECT_TRUE(inspected);
        EXPECT_EQ(clicks, before + 1);
        EXPECT_EQ(boxWindow(), nullptr);
        EXPECT_TRUE(window->enabled());
        EXPECT_TRUE(window->active());
    }
}

TEST_F(ErrorDisplay, EndsThePressInProgress) {
    int clicks = 0;
    control("Back").OnClick = [&](forms::TObject*) {
        ++clicks;
    };
    auto* timer = new forms::TTimer(form);
    timer->Interval = 50;
    timer->OnTimer = [&](forms::TObject*) {
        // Must come before the throw, which leaves the handler. A timer still running could raise
        // a second box within the 100 advanced below, with no Enter scheduled for it.
        timer->Enabled = false;
        throw forms::Exception("tick failed");
    };
    null.press(*window, Button::Left, {50, 50});
    null.runUntilIdle();
    ASSERT_TRUE(window->holdsCapture());
    // The tick is due at 50 and opens the box; Enter at 60 closes it, and the advance to 100
    // covers both.
    null.at(60, [&] { null.type(Key::Enter, 13); });
    null.advance(100);
    EXPECT_FALSE(window->holdsCapture());
    // Same point as the press, so this would count as a click if the press were still in progress.
    null.release(*window, Button::Left, {50, 50});
    null.runUntilIdle();
    EXPECT_EQ(clicks, 0);
}

TEST_F(ErrorDisplay, AnErrorInOnCreateIsShownAndTheFormIsMadeAllTheSame) {
    class TFailingForm : public forms::TForm {
    public:
        explicit TFailingForm(forms::TComponent* Owner) : TForm(Owner) {
            // Set in the constructor because CreateForm both constructs the form and raises the
            // event before it returns.
            OnCreate = [](forms::TObject*) {
                throw forms::Exception("creation failed");
            };
        }
    };
    std::string shown;
    null.after(10, [&] {
        NullWindow* box = boxWindow();
        ASSERT_NE(box, nullptr);
        shown = allText(*box);
        null.type(Key::Enter, 13);
    });
    // Starts null, so the check below shows that CreateForm filled it in despite the exception.
    TFailingForm* failing = nullptr;
    app.CreateForm(failing);
    EXPECT_NE(failing, nullptr);
    EXPECT_EQ(shown, "creation failed.|OK|");
}

TEST(FatalError, ShowsAnApplicationErrorBoxWithoutAnyForm) {
    NullPlatform null;
    std::string title;
    std::string shown;
    null.after(10, [&] {
        // Asserted before front() is used, which needs a window to be there.
        ASSERT_EQ(null.windows().size(), 1u);
        NullWindow& box = *null.windows().front();
        title = box.title();
        shown = allText(box);
        EXPECT_TRUE(box.visible());
        EXPECT_TRUE(box.taskbarEntry());
        // A dialog box of a fixed size, as wide as its title needs.
        EXPECT_TRUE(box.dialog());
        EXPECT_FALSE(box.resizable());
        EXPECT_GT(box.clientSize().width,
                  null.textExtent("Application Error", {"MS Sans Serif", -11}).width);
        null.type(Key::Enter, 13);
    });
    forms::showFatalError(null, forms::EOutOfResources("Not enough timers available"));
    EXPECT_EQ(title, "Application Error");
    EXPECT_EQ(shown, "Not enough timers available.|OK|");
    EXPECT_TRUE(null.windows().empty());
}

// At twice the density the box is the same box enlarged: the font twice as
// high, the icon, margins and button twice as large.
TEST(FatalError, GrowsWithTheScreenDensity) {
    struct Seen {
        platform::Size client;
        int fontHeight = 0;
        std::vector<platform::Colour> icon; // along the icon's middle row
        platform::Rect okText;
    };
    const auto boxAt = [](int ppi) {
        // A platform for each call, with its density set before the box is made.
        NullPlatform null;
        null.setPixelsPerInch(ppi);
        Seen seen;
        null.after(10, [&] {
            NullWindow& box = *null.windows().front();
            seen.client = box.clientSize();
            // The caption is drawn after the message, so the last text is OK.
            const platform::null::DrawnText& ok = box.texts().back();
            seen.fontHeight = ok.font.pixelHeight;
            const platform::Size extent = null.textExtent(ok.text, ok.font);
            seen.okText = {ok.at.x, ok.at.y, ok.at.x + extent.width, ok.at.y + extent.height};
            // Whole-number scale, 1 at 96 and 2 at 192; a density that is no multiple of 96 would
            // be rounded down and the wrong pixels sampled.
            const int k = ppi / 96;
            // Reads 32 pixels of row 28 at scale 1 and 64 pixels of row 56 at scale 2.
            for (int x = 0; x < 32 * k; ++x)
                seen.icon.push_back(box.pixel(12 * k + x, 12 * k + 16 * k));
            null.type(Key::Enter, 13);
        });
        forms::showFatalError(null, forms::EOutOfResources("Not enough timers available"));
        return seen;
    };
    const Seen designed = boxAt(96), doubled = boxAt(192);
    EXPECT_EQ(doubled.fontHeight, 2 * designed.fontHeight);
    ASSERT_EQ(doubled.icon.size(), 2 * designed.icon.size());
    // Each designed pixel must appear twice: doubled pixels 10 and 11 are both compared with
    // designed pixel 5.
    for (std::size_t x = 0; x < doubled.icon.size(); ++x)
        EXPECT_EQ(doubled.icon[x], designed.icon[x / 2]) << x;
    // The button's caption stays centred in a button twice as large, at
    // twice the margin from the bottom (give or take the rounding of the
    // centring).
    EXPECT_NEAR(doubled.client.height - doubled.okText.bottom,
                2 * (designed.client.height - designed.okText.bottom), 1);
    // A lower bound only, 4 pixels short of double: a designed width of 200 would need more than
    // 396.
    EXPECT_GT(doubled.client.width, 2 * designed.client.width - 4);
}

} // namespace
} // namespace formstest
