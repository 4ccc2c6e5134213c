// TApplication: the program's one application object.
//
// It owns the forms (destroyed last created first when it goes), runs the
// event loop, knows the main form (the first one created) and the active
// one, and holds the default error display: every error that escapes a
// handler, a tick or OnCreate lands in HandleException, which ends any press
// in progress and shows the error in a stop box titled with Title, modal to
// the application; then the loop goes on.
//
// Start here: app/ makes a platform, an application on it, calls Initialize,
// sets Title, CreateForm for each form, then Run.
#pragma once

#include "forms/Form.h"

#include <exception>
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

private:
    friend class TForm;

    // What a modal window changes for the other windows, undone in reverse.
    struct ModalState {
        std::vector<TForm*> disabled;
        TForm* previousActive = nullptr;
    };
    ModalState beginModal(const TForm* modal, platform::Window& window);
    void endModal(const ModalState& state, bool giveActivationBack);
    void cancelCaptures();
    bool liveForm(const TForm* form) const;

    void formCreated(TForm& form);
    void formDestroyed(TForm& form);
    void formActivated(TForm& form, bool active);
    void pressedWhileModal();

    platform::Platform& platform_;
    std::string title_;
    TImage::PicturePtr icon_;
    TForm* mainForm_ = nullptr;
    TForm* activeForm_ = nullptr;
    std::vector<TForm*> forms_;                 // every live form, in creation order
    std::vector<platform::Window*> modalStack_; // the modal windows, innermost last
    bool terminated_ = false;
};

// The application object; set while one exists.
extern TApplication* Application;

// The report of an error that stops the program before its loop runs: a stop
// box titled "Application Error" with the error's message.  Returns when the
// user dismisses it; needs no form and no application object.
void showFatalError(platform::Platform& platform, const std::exception& error);

} // namespace forms
