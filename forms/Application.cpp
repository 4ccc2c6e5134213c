#include "forms/Application.h"

#include "forms/ErrorDisplay.h"
#include "forms/Resources.h"

#include <algorithm>
#include <cassert>

namespace forms {

TApplication* Application = nullptr;

namespace {

platform::ImageView viewOf(const TImage::PicturePtr& picture) {
    return picture ? picture->view() : platform::ImageView{};
}

} // namespace

bool handleEventsUntil(platform::Platform& platform, const std::function<bool()>& done) {
    while (!done())
        if (!platform.handleEvent())
            return false;
    return true;
}

TApplication::TApplication(platform::Platform& platform)
    : TComponent(nullptr), platform_(platform) {
    assert(Application == nullptr && "one application object at a time");
    Application = this;
}

TApplication::~TApplication() {
    // The forms need the application while they go.
    destroyComponents();
    Application = nullptr;
}

// The application icon is the executable's "mainicon.png", when it has one.
void TApplication::Initialize() {
    for (const ResourceEntry& entry : embeddedResources())
        if (entry.name == "mainicon.png")
            setIcon(std::make_shared<const Picture>(resourcePicture(entry.name)));
}

void TApplication::setTitle(std::string title) {
    title_ = std::move(title);
    platform_.setApplication(title_, viewOf(icon_));
}

void TApplication::setIcon(TImage::PicturePtr icon) {
    icon_ = std::move(icon);
    platform_.setApplication(title_, viewOf(icon_));
}

void TApplication::Run() {
    if (mainForm_ != nullptr)
        mainForm_->Show();
    if (!handleEventsUntil(platform_, [this] { return terminated_; }))
        terminated_ = true;
}

bool TApplication::runModal(platform::Window& window, const std::function<bool()>& done) {
    const bool wasTerminated = terminated_;
    const auto quitTaken = [&] {
        return terminated_ && !wasTerminated;
    };
    modalStack_.push_back(&window);
    struct Pop {
        std::vector<platform::Window*>& stack;
        ~Pop() { stack.pop_back(); }
    } pop{modalStack_};
    if (!handleEventsUntil(platform_, [&] { return quitTaken() || done(); }))
        terminated_ = true;
    return !quitTaken();
}

// The form hides before the scope gives the others back (and the
// activation, unless it went elsewhere meanwhile).  A handler inside the
// loop may destroy the form: the loop then ends there, with mrCancel, and
// nothing of the form is touched again.
TModalResult TApplication::showModal(TForm& form) {
    if (form.modal_ || form.visible_)
        throw Exception("Cannot make a visible window modal");
    platform::Window& window = form.ensureWindow();
    ModalScope scope(*this, &form);
    const Weak<TForm> self(&form);
    form.modal_ = true;
    form.modalResult_ = mrNone;
    window.setModal(true);
    struct Unwind {
        const Weak<TForm>& form;
        platform::Window& window;
        ~Unwind() {
            if (TForm* shown = form.get()) {
                shown->Hide();
                window.setModal(false);
                shown->modal_ = false;
            }
        }
    } unwind{self, window};
    form.Show();
    const bool goesOn =
        runModal(window, [&] { return !self || form.modalResult_ != mrNone || terminated_; });
    if (!self)
        return mrCancel;
    if (!goesOn || terminated_)
        form.modalResult_ = mrCancel;
    scope.giveActivationBack(activeForm_ == &form);
    return form.modalResult_;
}

TApplication::ModalScope::ModalScope(TApplication& application, const TForm* modal)
    : application_(application), previousActive_(application.activeForm_),
      unwinding_(std::uncaught_exceptions()) {
    application_.cancelCaptures();
    for (TForm* form : application_.forms_) {
        if (form != modal && form->visible() && form->windowEnabled() && form->window()) {
            form->setWindowEnabled(false);
            disabled_.push_back(form);
        }
    }
}

TApplication::ModalScope::~ModalScope() {
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
        if (TForm* form = it->get())
            form->setWindowEnabled(true);
    TForm* previous = previousActive_.get();
    if (giveBack_ && std::uncaught_exceptions() == unwinding_ && previous != nullptr &&
        previous->window() && previous->visible())
        previous->window()->activate();
}

// The loop ends when it takes the quit, so what is queued before it is still
// handled; a modal loop that takes it ends first, with mrCancel.
void TApplication::Terminate() {
    platform_.postQuit();
}

void TApplication::HandleException(TObject*) {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TApplication::ShowException(const std::exception& error) {
    showError(*this, error);
}

void TApplication::cancelCaptures() {
    for (TForm* form : forms_)
        form->ReleaseCapture();
}

void TApplication::formCreated(TForm& form) {
    forms_.push_back(&form);
}

void TApplication::formDestroyed(TForm& form) {
    std::erase(forms_, &form);
    if (mainForm_ == &form)
        mainForm_ = nullptr;
    if (activeForm_ == &form)
        activeForm_ = nullptr;
}

void TApplication::formActivated(TForm& form, bool active) {
    if (active)
        activeForm_ = &form;
    else if (activeForm_ == &form)
        activeForm_ = nullptr;
}

// A press on a window disabled by a modal one brings the modal one forward,
// and back first if it was minimised: it has no taskbar entry, so nothing
// else would bring it back, and the program would seem frozen.
void TApplication::pressedWhileModal() {
    if (modalStack_.empty())
        return;
    platform::Window& modal = *modalStack_.back();
    if (modal.state() == platform::WindowState::Minimized)
        modal.show();
    modal.raise();
    modal.activate();
}

} // namespace forms
