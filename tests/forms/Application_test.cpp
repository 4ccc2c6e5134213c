// The application object: creation, the main form, the loop, closing and
// minimising, and shutdown.

#include "FormsFixture.h"

namespace formstest {
namespace {

// Records its own destruction: the destructor appends the form's name to a list outside the form,
// so a test can read the order in which forms went after they are gone.
class TTracedForm : public forms::TForm {
public:
    TTracedForm(forms::TComponent* Owner) : TForm(Owner) {}
    ~TTracedForm() override {
        // A form that was never given a list is destroyed without a record. The name is read in
        // the destructor's body, while the TForm part that holds it still exists.
        if (trace != nullptr)
            trace->push_back(name());
    }
    // Not owned. The list must outlive the form, since the destructor writes to it.
    std::vector<std::string>* trace = nullptr;
};

TEST(Application, ShutdownDestroysTheFormsLastCreatedFirst) {
    NullPlatform null;
    // Declared outside the inner block so that it is still there when the application's destructor
    // deletes the forms at the block's end.
    std::vector<std::string> trace;
    {
        forms::TApplication app(null);
        EXPECT_EQ(forms::Application, &app);
        TTracedForm* first = nullptr;
        TTracedForm* second = nullptr;
        app.CreateForm(first);
        app.CreateForm(second);
        EXPECT_EQ(app.mainForm(), first);
        first->Name = "first";
        second->Name = "second";
        first->trace = second->trace = &trace;
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(forms::Application, nullptr);
}

// Each test starts with a titled application and a 50 by 40 main form that has been created but
// not shown.
class ApplicationRun : public FormsTest {
protected:
    void SetUp() override {
        app.Title = "Tumbalo";
        app.CreateForm(form);
        form->Caption = "Main";
        form->ClientWidth = 50;
        form->ClientHeight = 40;
    }
};

TEST_F(ApplicationRun, RunShowsTheMainFormAndClosingItEndsTheLoop) {
    bool shown = false;
    // Queued before Run, which returns only once the loop ends. The window is examined inside the
    // callback, while the loop is running, and the Close there is what lets Run return. If the
    // callback never ran, shown would stay false.
    null.after(100, [&] {
        NullWindow& window = windowOf(*form);
        shown = window.visible() && window.active() && window.paintCount() > 0;
        form->Close();
    });
    app.Run();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(app.terminated());
    EXPECT_TRUE(windowOf(*form).visible()); // not hidden first
    EXPECT_TRUE(windowOf(*form).taskbarEntry());
    EXPECT_EQ(null.applicationTitle(), "Tumbalo");
}

TEST_F(ApplicationRun, AWindowSystemCloseOfTheMainFormEndsTheLoop) {
    // The request enters through the platform window, not through the form's Close.
    null.after(100, [&] { null.requestClose(windowOf(*form)); });
    app.Run();
    EXPECT_TRUE(app.terminated());
}

TEST_F(ApplicationRun, AClosedFormThatIsNotTheMainOneIsHidden) {
    TProbeForm* other = nullptr;
    // SetUp has already created the main form, so this second one does not become it.
    app.CreateForm(other);
    other->Show();
    other->Close();
    EXPECT_FALSE(other->Visible);
    EXPECT_FALSE(windowOf(*other).visible());
    EXPECT_FALSE(app.terminated());
    EXPECT_FALSE(null.quitPending());
}

TEST_F(ApplicationRun, MinimisingFollowsTheStoredStateAndTheWindowsReports) {
    form->WindowState = forms::wsMinimized; // not showing: only stored
    EXPECT_EQ(form->WindowState, forms::wsMinimized);
    form->WindowState = forms::wsNormal;
    form->Show();
    null.runUntilIdle();
    NullWindow& window = windowOf(*form);
    ASSERT_EQ(window.state(), platform::WindowState::Normal);

    form->WindowState = forms::wsMinimized;
    EXPECT_EQ(window.state(), platform::WindowState::Minimized);
    null.runUntilIdle();
    null.restore(window);
    // Delivers the window's report of the restore; until then the form still holds wsMinimized.
    null.runUntilIdle();
    EXPECT_EQ(form->WindowState, forms::wsNormal); // the restore was reported
    form->WindowState = forms::wsMinimized;        // and minimising works again
    EXPECT_EQ(window.state(), platform::WindowState::Minimized);
    null.runUntilIdle();

    // Asked for again right after the user restored the window, before the
    // window's report of it has reached the form: the window is asked, not
    // the form's last news.
    null.restore(window);
    // At this point the form's stored state is still wsMinimized, so an assignment that compared
    // only with that would do nothing and leave the window restored.
    form->WindowState = forms::wsMinimized;
    EXPECT_EQ(window.state(), platform::WindowState::Minimized);
    null.runUntilIdle();
    // Once the pending reports are delivered, the earlier restore must not have overwritten the
    // newer minimise.
    EXPECT_EQ(form->WindowState, forms::wsMinimized);
}

TEST_F(ApplicationRun, ATimerThatCannotStartWhileLoadingFailsTheLoad) {
    TProbeForm* timed = nullptr;
    app.CreateForm(timed);
    // Set after the form is created, so the refusal meets only the timer that the layout starts.
    null.refuseTimers(true);
    EXPECT_THROW(forms::bindLayout(*timed, R"(
object Timed: TProbeForm
  object timer: TTimer
    Interval = 100
    OnTimer = Tick
  end
end
)",
                                   "timed.layout"),
                 forms::EOutOfResources);
}

} // namespace
} // namespace formstest
