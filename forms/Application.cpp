#include "forms/Application.h"

#include "forms/MessageBox.h"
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
    for (const ResourceEntry& entry : embeddedResources()) {
        if (entry.name == "mainicon.png")
            setIcon(std::make_shared<const Picture>(resourcePicture(entry.name)));
    }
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
    while (!terminated_) {
        if (!platform_.handleEvent())
            terminated_ = true;
    }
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
    cancelCaptures();
    TForm* owner = activeForm_ != nullptr ? activeForm_ : mainForm_;
    platform::Window* ownerWindow =
        owner != nullptr && owner->visible_ ? owner->window_.get() : nullptr;
    StopBox box(platform_, title_, withFullStop(error.what()), ownerWindow);
    const ModalState state = beginModal(nullptr, box.window());
    bool loopGoesOn = false;
    try {
        loopGoesOn = box.run();
    } catch (...) {
        endModal(state, false);
        throw;
    }
    if (!loopGoesOn)
        terminated_ = true;
    endModal(state, true);
}

TApplication::ModalState TApplication::beginModal(const TForm* modal, platform::Window& window) {
    ModalState state;
    state.previousActive = activeForm_;
    for (TForm* form : forms_) {
        if (form != modal && form->visible_ && form->enabled_ && form->window_) {
            form->setWindowEnabled(false);
            state.disabled.push_back(form);
        }
    }
    modalStack_.push_back(&window);
    return state;
}

void TApplication::endModal(const ModalState& state, bool giveActivationBack) {
    modalStack_.pop_back();
    for (auto it = state.disabled.rbegin(); it != state.disabled.rend(); ++it) {
        if (liveForm(*it))
            (*it)->setWindowEnabled(true);
    }
    TForm* previous = state.previousActive;
    if (giveActivationBack && liveForm(previous) && previous->window_ && previous->visible_)
        previous->window_->activate();
}

void TApplication::cancelCaptures() {
    for (TForm* form : forms_)
        form->ReleaseCapture();
}

bool TApplication::liveForm(const TForm* form) const {
    return form != nullptr && std::find(forms_.begin(), forms_.end(), form) != forms_.end();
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

// A press on a window disabled by a modal one brings the modal one forward.
void TApplication::pressedWhileModal() {
    if (modalStack_.empty())
        return;
    modalStack_.back()->raise();
    modalStack_.back()->activate();
}

void showFatalError(platform::Platform& platform, const std::exception& error) {
    StopBox box(platform, "Application Error", withFullStop(error.what()), nullptr);
    box.run();
}

} // namespace forms
