// TApplication: the program's one application object.
//
// It owns the forms (destroyed last created first when it goes), runs the
// event loop, knows the main form (the first one created) and the active
// one.  Every error that escapes a handler, a tick or OnCreate lands in
// HandleException, which hands it to the default error display
// (ErrorDisplay.h); then the loop goes on.
//
// There is one event loop.  Run() and every modal window (ShowModal, the
// stop box) run it: a modal window holds a ModalScope for as long as it is
// up (the other windows disabled, the activation given back afterwards) and
// runs runModal() until it is done.  Terminate() posts the loop's quit; the
// loop that takes it sets terminated(), which ends every loop it is nested
// in as well.
//
// Start here: app/ makes a platform, an application on it, calls Initialize,
// sets Title, CreateForm for each form, then Run.
#pragma once

#include "forms/Form.h"

#include <exception>
#include <functional>
#include <type_traits>

namespace forms {

class TApplication : public TComponent {
public:
    // Sets Application to this object for its lifetime.
    explicit TApplication(platform::Platform& platform);
    ~TApplication() override;

    std::string_view ClassName() const override { return "TApplication"; }

    void Initialize();

    std::string title() const { return title_; }
    void setTitle(std::string title);
    TImage::PicturePtr icon() const { return icon_; }
    void setIcon(TImage::PicturePtr icon);
    Property<TApplication, std::string, &TApplication::title, &TApplication::setTitle> Title{this};
    Property<TApplication, TImage::PicturePtr, &TApplication::icon, &TApplication::setIcon> Icon{
        this};

    // Makes a form owned by the application into `reference` (set before the
    // layout loads, so handlers run during loading may use it), loads its
    // layout and runs OnCreate.  The first form made becomes the main form.
    // An error while loading leaves `reference` null and propagates.
    template <class T> void CreateForm(T*& reference) {
        static_assert(std::is_base_of_v<TForm, T>);
        reference = new T(this);
        try {
            if (mainForm_ == nullptr)
                mainForm_ = reference;
            reference->load();
        } catch (...) {
            delete reference;
            reference = nullptr;
            throw;
        }
    }

    // Shows the main form and handles events until Terminate.
    void Run();
    // Handles events for the modal `window` until `done` returns true;
    // meanwhile a press on a window it disabled brings `window` forward.
    // Returns false, at once, when the quit is taken during it (here or in
    // a loop nested in it): the application is terminating.
    bool runModal(platform::Window& window, const std::function<bool()>& done);
    // TForm::ShowModal: runs `form` modally in a ModalScope of its own,
    // until its ModalResult is set or the application terminates.
    TModalResult showModal(TForm& form);

    // What a modal window changes for the application's other windows, for
    // as long as the scope lives: on entry every press in progress ends, and
    // every visible, enabled form but `modal` is disabled; on exit they are
    // enabled again and the form active before gets the activation back,
    // unless giveActivationBack(false) was called or an error is unwinding.
    class ModalScope {
    public:
        ModalScope(TApplication& application, const TForm* modal);
        ~ModalScope();
        ModalScope(const ModalScope&) = delete;
        ModalScope& operator=(const ModalScope&) = delete;
        void giveActivationBack(bool give) { giveBack_ = give; }

    private:
        TApplication& application_;
        // Held as Weak references: a form may go meanwhile, and another
        // take its place in memory.
        std::vector<Weak<TForm>> disabled_;
        Weak<TForm> previousActive_;
        int unwinding_; // errors in flight on entry
        bool giveBack_ = true;
    };
    // Ends Run: the loop takes a quit after what is queued before it.
    void Terminate();
    bool terminated() const { return terminated_; }

    TForm* mainForm() const { return mainForm_; }
    TForm* activeForm() const { return activeForm_; }

    // The default error display for the error being handled; call it from a
    // catch block.
    void HandleException(TObject* Sender);
    void ShowException(const std::exception& error);

    platform::Platform& platform() const { return platform_; }

    // What the forms tell the application (TForm calls these): one was made
    // or goes, its window gained or lost the activation, or a press came on
    // it while a modal window disabled it.
    void formCreated(TForm& form);
    void formDestroyed(TForm& form);
    void formActivated(TForm& form, bool active);
    void pressedWhileModal();

private:
    void cancelCaptures();

    platform::Platform& platform_;
    std::string title_;
    TImage::PicturePtr icon_;
    TForm* mainForm_ = nullptr;
    TForm* activeForm_ = nullptr;
    std::vector<TForm*> forms_;                 // every live form, in creation order
    std::vector<platform::Window*> modalStack_; // the modal windows, innermost last
    bool terminated_ = false;
};

// The event loop itself, for every loop of the program: handles events
// until `done` says so; false when the quit is taken first.
bool handleEventsUntil(platform::Platform& platform, const std::function<bool()>& done);

// The application object; set while one exists.
extern TApplication* Application;

// Runs one piece of event handling for `sender`; an error escaping it goes
// to the application's default error display, and the loop goes on.
template <class F> void handled(TObject* sender, F&& handling) {
    try {
        handling();
    } catch (const std::exception&) {
        Application->HandleException(sender);
    }
}

} // namespace forms
