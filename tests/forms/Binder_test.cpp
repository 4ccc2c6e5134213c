// Binding layouts to forms: fields, properties in layout order, handlers by
// name, and the errors that name the file and line.

#include "FormsFixture.h"

namespace formstest {
namespace {

// A form class that declares two fields, as a window unit does.
class TFieldsForm : public TProbeForm {
public:
    explicit TFieldsForm(forms::TComponent* Owner) : TProbeForm(Owner) {}
    // Both fields stay null until bindLayout() creates the objects of the same names and stores
    // them here.
    forms::TImage* Image1 = nullptr;
    forms::TTimer* timer = nullptr;

protected:
    // The handlers that the layouts name, such as Key, Clicked and Tick, are not declared here, so
    // the base class has to be called for them.
    void declare(forms::Declarations& d) override {
        TProbeForm::declare(d);
        // The string is matched with the object's name in the layout, and the pointer's type
        // limits what it can hold: a TTimer called Image1 is refused.
        d.field("Image1", Image1);
        d.field("timer", timer);
    }
};

// Starts each test with a form that has been created but not bound, since the tests bring their
// own layouts.
class Binder : public FormsTest {
protected:
    TFieldsForm* fields = nullptr;
    void SetUp() override { app.CreateForm(fields); }
};

TEST_F(Binder, FillsFieldsSetsPropertiesInOrderAndBindsHandlers) {
    forms::bindLayout(*fields, R"(
object Fields: TFieldsForm
  Caption = "Probe"
  Left = 30
  Top = 40
  ClientWidth = 50
  ClientHeight = 60
  BorderStyle = bsDialog
  OnKeyPress = Key
  object Image1: TImage
    Left = 5
    Top = 6
    Width = 7
    Height = 8
    Cursor = crHandPoint
    OnClick = Clicked
  end
  object timer: TTimer
    Interval = 100
    OnTimer = Tick
  end
end
)",
                      "fields.layout");
    ASSERT_NE(fields->Image1, nullptr);
    ASSERT_NE(fields->timer, nullptr);
    EXPECT_EQ(fields->Name, std::string("Fields"));
    EXPECT_EQ(fields->Image1->Name, std::string("Image1"));
    // Right and bottom are exclusive: 5 + 7 = 12 and 6 + 8 = 14.
    EXPECT_EQ(fields->Image1->boundsRect(), (platform::Rect{5, 6, 12, 14}));
    EXPECT_EQ(fields->Image1->Cursor, forms::crHandPoint);
    EXPECT_EQ(fields->Image1->Parent, fields);
    // A timer has no place on the form, so it is tied to it by its owner and not by a Parent.
    EXPECT_EQ(fields->timer->owner(), fields);
    EXPECT_EQ(fields->Caption, "Probe");
    EXPECT_EQ(fields->BorderStyle, forms::bsDialog);

    // Bound after its Interval, the timer counts 100 ms from the binding.
    EXPECT_EQ(null.runningTimers(), 1u);
    // One millisecond short of the interval nothing may be logged; the next one completes the 100
    // and gives exactly one tick.
    null.advance(99);
    EXPECT_EQ(fields->log, std::vector<std::string>{});
    null.advance(1);
    EXPECT_EQ(fields->log, std::vector<std::string>{"tick timer"});

    // Stopped so that no further tick can get into the log, which below must hold the click and
    // the key alone.
    fields->timer->Enabled = false;
    fields->Show();
    NullWindow& window = windowOf(*fields);
    EXPECT_EQ(window.title(), "Probe");
    EXPECT_EQ(window.position(), (platform::Point{30, 40}));
    EXPECT_EQ(window.clientSize(), (platform::Size{50, 60}));
    EXPECT_TRUE(window.decorated());
    fields->log.clear();
    // One pixel inside the picture's upper-left corner at 5,6, so the click has to reach Image1
    // and not the bare form.
    null.click(window, {6, 7});
    null.type(platform::Key::Enter, 13);
    // The click and the key are handled here, in the order they were made; the log checks that
    // order too.
    null.runUntilIdle();
    EXPECT_EQ(fields->log, (std::vector<std::string>{"click Image1", "key 13"}));
}

// One mistake in a layout and the exact text of the error it has to give.
struct BadLayout {
    const char* name;
    const char* body; // the objects inside the form, from line 3
    const char* message;
    // False where the body creates the timer itself, and where its absence is the mistake. In the
    // other rows the timer is added, so that a missing field cannot be the error reported.
    bool withTimer = true; // the declared field `timer` follows the body
};

const BadLayout BadLayouts[] = {
    {"unknown class", "object Image1: TPicture\nend\n", "bad.layout:3: unknown class TPicture"},
    {"unknown property", "object Image1: TImage\n  Colour = clRed\nend\n",
     "bad.layout:4: TImage has no property Colour"},
    {"a timer has no place", "object timer: TTimer\n  Left = 3\nend\n",
     "bad.layout:4: TTimer has no property Left", false},
    {"unknown enumeration value", "object Image1: TImage\n  Cursor = crHand\nend\n",
     "bad.layout:4: crHand is not a value of Cursor"},
    {"a value of the wrong kind", "object Image1: TImage\n  Left = \"3\"\nend\n",
     "bad.layout:4: Left wants an integer, not a string"},
    {"unknown handler", "object Image1: TImage\n  OnClick = Nowhere\nend\n",
     "bad.layout:4: the form has no handler named Nowhere"},
    {"a handler of the wrong type", "object Image1: TImage\n  OnClick = Down\nend\n",
     "bad.layout:4: the handler Down does not take the arguments of OnClick"},
    {"a field of another class", "object Image1: TTimer\nend\n",
     "bad.layout:3: the form's field Image1 cannot hold a TTimer"},
    {"a declared field the layout lacks", "object Image1: TImage\nend\n",
     "bad.layout:2: the form declares timer, which the layout does not create", false},
    {"a picture cannot hold objects", "object Image1: TImage\n  object Inner: TImage\n  end\nend\n",
     "bad.layout:4: TImage cannot hold other objects"},
    {"a missing resource", "object Image1: TImage\n  Picture = <nothing.png>\nend\n",
     "bad.layout:4: no resource named nothing.png in the executable"},
    {"a resource that is no picture", "object Image1: TImage\n  Picture = <bytes.bin>\nend\n",
     "bad.layout:4: the resource bytes.bin is not a picture"},
    {"a stored shape cut short", "object Skin: TCoolForm\n  Mask2 = <empty.bin>\nend\n",
     "bad.layout:4: the stored window shape ends before its byte count"},
    {"an integer out of range", "object Image1: TImage\n  Left = 4294967296\nend\n",
     "bad.layout:4: Left is out of range"},
};

TEST_F(Binder, EveryMistakeIsALayoutErrorNamingFileAndLine) {
    for (const BadLayout& bad : BadLayouts) {
        SCOPED_TRACE(bad.name);
        // A new form for each row, as a failed binding may leave some of the layout's objects
        // behind on the form it was given.
        TFieldsForm* f = nullptr;
        app.CreateForm(f);
        // The timer goes after the body, so adding it does not shift the line numbers the messages
        // are checked for.
        const std::string layout = std::string("# a broken layout\nobject Fields: TFieldsForm\n") +
                                   bad.body + (bad.withTimer ? "object timer: TTimer\nend\n" : "") +
                                   "end\n";
        try {
            forms::bindLayout(*f, layout, "bad.layout");
            // Reached only when the binding succeeded, which is a failure for each of these rows.
            // An exception of another type is not caught here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const forms::LayoutError& error) {
            EXPECT_EQ(std::string(error.what()), bad.message);
        }
        // Deleted at once so that the forms of earlier rows do not pile up in the application
        // while the later ones run.
        delete f;
    }
}

TEST_F(Binder, AFormWhoseLayoutCannotLoadIsNotMade) {
    class TNoLayout : public forms::TForm {
    public:
        // Passes TForm the name of a layout that does not exist; the other form class here names
        // none and is bound by hand.
        explicit TNoLayout(forms::TComponent* Owner) : TForm(Owner, "missing.layout") {}
    };
    TNoLayout* missing = nullptr;
    EXPECT_THROW(app.CreateForm(missing), forms::ResourceError);
    // The caller's pointer must not be left pointing at a form whose creation failed, and the next
    // check shows that the application keeps no trace of it among its components.
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(app.components().size(), 1u); // only the fixture's form
}

} // namespace
} // namespace formstest
