// Modal showing: the other windows wait disabled, the loop (timers too) goes
// on inside, and afterwards everything is as it was.

#include "FormsFixture.h"

#include <cstddef>
#include <memory>

namespace formstest {
namespace {

using platform::Key;

class TDialog : public forms::TForm {
public:
    explicit TDialog(forms::TComponent* Owner) : TForm(Owner) {
        Caption = "Dialog";
        Left = 300;
        Top = 200;
        ClientWidth = 80;
        ClientHeight = 60;
    }
};

class Modal : public FormsTest {
protected:
    void SetUp() override {
        app.CreateForm(form);
        form->ClientWidth = 100;
        form->ClientHeight = 100;
        form->OnKeyPress = [this](forms::TObject*, char32_t& key) {
            form->log.push_back("main key " + std::to_string(key));
        };
        app.CreateForm(dialog);
        form->Show();
        null.runUntilIdle();
    }
    TDialog* dialog = nullptr;
};

TEST_F(Modal, TheOthersWaitDisabledWhileTimersTickAndAllIsGivenBackAfter) {
    auto* timer = new forms::TTimer(form);
    timer->Interval = 100;
    timer->OnTimer = [&](forms::TObject*) {
        form->log.push_back("tick");
    };
    NullWindow& main = windowOf(*form);
    null.at(150, [&] {
        NullWindow& box = windowOf(*dialog);
        EXPECT_TRUE(box.visible());
        EXPECT_TRUE(box.active());
        EXPECT_EQ(box.owner(), form->window());
        EXPECT_FALSE(box.taskbarEntry());
        EXPECT_FALSE(main.enabled());
        null.type(Key::Enter, 13); // goes to the dialog, not to the main form
        main.raise();              // the user's window manager puts it on top
        null.press(main, platform::Button::Left, {5, 5});
    });
    null.at(160, [&] { EXPECT_EQ(null.stacking().back(), &windowOf(*dialog)); });
    null.at(250, [&] { dialog->ModalResult = forms::mrOk; });
    EXPECT_EQ(dialog->ShowModal(), forms::mrOk);
    EXPECT_EQ(form->log, (std::vector<std::string>{"tick", "tick"}));
    EXPECT_FALSE(windowOf(*dialog).visible());
    EXPECT_FALSE(dialog->Visible);
    EXPECT_TRUE(main.enabled());
    EXPECT_EQ(null.activeWindow(), &main);
    null.type(Key::Enter, 13);
    timer->Enabled = false;
    null.runUntilIdle();
    EXPECT_EQ(form->log.back(), "main key 13");
}

TEST_F(Modal, ClosingTheDialogAnyWayButItsResultGivesCancel) {
    const struct {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"Close()",
         [this] {
             dialog->Close();
         }},
        {"the window system's close",
         [this] {
             null.requestClose(windowOf(*dialog));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        null.after(10, c.close);
        EXPECT_EQ(dialog->ShowModal(), forms::mrCancel);
        EXPECT_FALSE(dialog->Visible);
        EXPECT_FALSE(app.terminated());
    }
}

// The main form closed while the dialog is up, by the program or by the
// window system (whose close reaches the disabled main window all the
// same): the program ends, the dialog's loop first, with mrCancel.
class ModalTermination : public Modal, public ::testing::WithParamInterface<bool> {};

TEST_P(ModalTermination, EndsTheModalLoopAndThenRun) {
    null.after(10, [&] {
        if (GetParam())
            null.requestClose(windowOf(*form));
        else
            form->Close();
    });
    EXPECT_EQ(dialog->ShowModal(), forms::mrCancel);
    EXPECT_TRUE(app.terminated());
    EXPECT_FALSE(windowOf(*dialog).visible());
    EXPECT_TRUE(windowOf(*form).enabled());
    app.Run(); // returns at once
    EXPECT_FALSE(null.quitPending());
}

INSTANTIATE_TEST_SUITE_P(Modal, ModalTermination, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "TheWindowSystemClosesTheMainForm"
                                                : "TheProgramClosesTheMainForm";
                         });

// Something inside the modal loop destroys the dialog: the loop ends with
// mrCancel, nothing of the dialog is touched again, and the main form has
// its input and the activation back.
TEST_F(Modal, ADialogDestroyedInsideItsOwnLoopEndsItWithCancel) {
    null.after(10, [&] {
        delete dialog;
        dialog = nullptr;
    });
    forms::TForm* shown = dialog;
    EXPECT_EQ(shown->ShowModal(), forms::mrCancel);
    EXPECT_EQ(dialog, nullptr);
    NullWindow& main = windowOf(*form);
    EXPECT_TRUE(main.enabled());
    null.runUntilIdle();
    EXPECT_EQ(null.activeWindow(), &main);
    EXPECT_EQ(null.windows(), std::vector<NullWindow*>{&main});
    null.type(Key::Enter, 13);
    null.runUntilIdle();
    EXPECT_EQ(form->log, std::vector<std::string>{"main key 13"});
    // A press on the main form now goes to it, not to a modal window gone.
    null.click(main, {5, 5});
    null.runUntilIdle();
}

// The form active before the dialog goes while the dialog is up, and a new
// one is made in the very memory it had: the new one is not the one the
// activation goes back to, nor one of those the dialog disabled.
TEST_F(Modal, AFormMadeWhereAFormThatWentWasIsNotTakenForIt) {
    alignas(TDialog) std::byte storage[sizeof(TDialog)];
    auto* before = new (storage) TDialog(&app);
    before->Show();
    null.runUntilIdle();
    ASSERT_EQ(app.activeForm(), before);
    forms::TForm* after = nullptr;
    null.after(10, [&] {
        std::destroy_at(before);
        after = new (storage) TDialog(&app);
        after->Show();
        after->setWindowEnabled(false); // by the program, for its own reasons
        dialog->window()->activate();
    });
    null.after(20, [&] { dialog->ModalResult = forms::mrOk; });
    EXPECT_EQ(dialog->ShowModal(), forms::mrOk);
    null.runUntilIdle();
    ASSERT_EQ(static_cast<void*>(after), static_cast<void*>(storage));
    EXPECT_NE(null.activeWindow(), &windowOf(*after));
    EXPECT_FALSE(windowOf(*after).enabled());
    EXPECT_TRUE(windowOf(*form).enabled());
    std::destroy_at(after);
}

TEST_F(Modal, AVisibleFormCannotBeShownModally) {
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), forms::Exception);
}

} // namespace
} // namespace formstest
