#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Binder.h"
#include "forms/Placement.h"
#include "forms/Resources.h"
#include "forms/Scale.h"

#include <algorithm>

namespace forms {

namespace {

// A sizeable window's frame on the desktop the layouts were made on: their
// outer sizes (Width, Height) count it in.
constexpr platform::Edges LayoutFrame{4, 23, 4, 4};

// Runs one piece of event handling; an error escaping it goes to the default
// error display and the loop goes on.
template <class F> void guarded(TObject* sender, F&& handling) {
    try {
        handling();
    } catch (const std::exception&) {
        Application->HandleException(sender);
    }
}

TMouseButton mouseButton(platform::Button button) {
    switch (button) {
    case platform::Button::Left:
        return mbLeft;
    case platform::Button::Right:
        return mbRight;
    case platform::Button::Middle:
        return mbMiddle;
    }
    return mbLeft;
}

unsigned buttonBit(TMouseButton button) {
    constexpr unsigned bits[] = {ssLeft, ssRight, ssMiddle};
    return bits[button];
}

platform::Rect intersection(const platform::Rect& a, const platform::Rect& b) {
    return a.intersection(b);
}

platform::ImageView viewOf(const Picture& picture) {
    return {picture.width, picture.height, picture.pixels.data()};
}

} // namespace

TForm::TForm(TComponent* Owner) : TComponent(Owner) {
    font_.OnChange = [this] {
        for (TControl* control : controls_)
            control->adoptParentFont();
        Invalidate();
    };
    Application->formCreated(*this);
}

TForm::TForm(TComponent* Owner, std::string layoutResource) : TForm(Owner) {
    layoutResource_ = std::move(layoutResource);
}

TForm::~TForm() {
    destroying();
    // The controls leave this form as they go, so they go while it is whole.
    destroyComponents();
    Application->formDestroyed(*this);
}

void TForm::declare(Declarations&) {}

void TForm::load() {
    if (!layoutResource_.empty()) {
        bindLayout(*this, resourceText(layoutResource_), layoutResource_);
        scaleToScreen();
    }
    guarded(this, [this] {
        if (OnCreate)
            OnCreate(this);
    });
}

// The controls go first, each scaling the place and size it was given;
// then the client area, which places the alClient ones anew; then the
// form's font, which the controls that follow it take up, measuring their
// text afresh.
void TForm::scaleToScreen() {
    platform::Platform& system = Application->platform();
    const int screen = system.pixelsPerInch();
    if (screen <= 0 || pixelsPerInch_ <= 0 || screen == pixelsPerInch_)
        return;
    Scale scale;
    scale.fontNumerator = screen;
    scale.fontDenominator = pixelsPerInch_;
    scale.pictures = wholeFactor(screen, pixelsPerInch_);
    // Where the places follow the pictures, a density so high that the
    // window would not fit its monitor takes the largest factor that fits.
    if (textHeight_ <= 0) {
        if (const auto area = placement::workAreaOf(system, outerRect()))
            scale.pictures = placement::fittingFactor({width(), height()}, *area, scale.pictures);
    }
    const int fontHeight = scale.fontHeight(font_.height());
    if (textHeight_ > 0) {
        platform::Font font = font_.platformFont();
        font.pixelHeight = fontHeight;
        scale.numerator = system.textExtent("0", font).height;
        scale.denominator = textHeight_;
        textHeight_ = scale.numerator;
    } else {
        scale.numerator = scale.pictures;
    }
    pixelsPerInch_ = screen;

    const std::vector<TControl*> controls = controls_;
    for (TControl* control : controls)
        control->changeScale(scale);
    clientWidth_ = scale.place(clientWidth_);
    setClientHeight(scale.place(clientHeight_));
    font_.setHeight(fontHeight);
    if (shape_)
        setShape(enlarged(*shape_, scale.pictures));
}

// --- settings ---------------------------------------------------------------

void TForm::setLeft(int left) {
    left_ = left;
    if (window_)
        window_->setPosition({left_, top_});
}

void TForm::setTop(int top) {
    top_ = top;
    if (window_)
        window_->setPosition({left_, top_});
}

void TForm::setClientWidth(int width) {
    clientWidth_ = width;
    if (window_)
        window_->setClientSize({clientWidth_, clientHeight_});
    realign();
}

void TForm::setClientHeight(int height) {
    clientHeight_ = height;
    if (window_)
        window_->setClientSize({clientWidth_, clientHeight_});
    realign();
}

// The frame around the client area: the window manager's, once the window
// system has told it (zero included: no window manager draws none), and
// until then the frame of a sizeable window on the desktop the layouts were
// made on, which their outer sizes count in.  The window keeps the outer
// size (options.outerSize) when the real frame turns out to differ.
platform::Edges TForm::designedFrame() const {
    if (borderStyle_ == bsNone)
        return {};
    if (window_)
        if (const std::optional<platform::Edges> frame = window_->frameExtents())
            return *frame;
    return LayoutFrame;
}

int TForm::width() const {
    const platform::Edges frame = designedFrame();
    return clientWidth_ + frame.left + frame.right;
}

void TForm::setWidth(int width) {
    const platform::Edges frame = designedFrame();
    setClientWidth(width - frame.left - frame.right);
}

int TForm::height() const {
    const platform::Edges frame = designedFrame();
    return clientHeight_ + frame.top + frame.bottom;
}

void TForm::setHeight(int height) {
    const platform::Edges frame = designedFrame();
    setClientHeight(height - frame.top - frame.bottom);
}

void TForm::setCaption(std::string caption) {
    caption_ = std::move(caption);
    if (window_)
        window_->setTitle(caption_);
}

// Takes effect when the window is made; the layout sets it before that.
void TForm::setBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
}

void TForm::setColor(TColor color) {
    color_ = color;
    Invalidate();
}

void TForm::setIcon(TImage::PicturePtr icon) {
    icon_ = std::move(icon);
    if (window_ && icon_)
        window_->setIcon(viewOf(*icon_));
}

void TForm::setVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

void TForm::setWindowState(TWindowState state) {
    if (state == windowState_)
        return;
    windowState_ = state;
    if (!window_ || !window_->visible())
        return;
    if (state == wsMinimized)
        window_->minimize();
    else if (state == wsNormal)
        window_->show();
    // The platform has no maximise; wsMaximized is only stored.
}

// --- the window -------------------------------------------------------------

platform::Window& TForm::ensureWindow() {
    if (window_)
        return *window_;
    platform::WindowOptions options;
    options.title = caption_;
    options.clientSize = {clientWidth_, clientHeight_};
    options.decorated = borderStyle_ != bsNone;
    if (options.decorated) {
        options.outerSize = platform::Size{width(), height()};
        // Its first paint may wait for fonts: until then it shows its colour.
        options.background = color_;
    }
    options.resizable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
    // The main form carries the program's taskbar entry; the others stay
    // above it and have none.
    TForm* main = Application->mainForm();
    options.taskbarEntry = main == nullptr || main == this;
    if (!options.taskbarEntry && main->window_)
        options.owner = main->window_.get();
    options.position = {left_, top_};
    window_ = Application->platform().createWindow(options, *this);
    if (const TImage::PicturePtr icon = icon_ ? icon_ : Application->icon())
        window_->setIcon(viewOf(*icon));
    if (shape_)
        window_->setShape(std::span<const platform::Rect>(*shape_));
    if (!enabled_)
        window_->setEnabled(false);
    return *window_;
}

void TForm::setShape(std::optional<std::vector<platform::Rect>> banded) {
    const bool made = window_ != nullptr;
    shape_ = std::move(banded);
    platform::Window& window = ensureWindow();
    if (!made)
        return;
    if (shape_)
        window.setShape(std::span<const platform::Rect>(*shape_));
    else
        window.setShape(std::nullopt);
}

void TForm::setWindowEnabled(bool enabled) {
    enabled_ = enabled;
    if (window_)
        window_->setEnabled(enabled);
}

platform::Rect TForm::outerRect() const {
    return {left_, top_, left_ + width(), top_ + height()};
}

// A form at its designed place that is shown while the form its default
// monitor names stands on another monitor moves onto that one: the same
// offset from the monitor's top-left corner, pulled back inside its right
// and bottom edges.  Without a form to follow the monitors are not asked
// for (the program's first window, at start-up).
void TForm::placeOnMonitor() {
    if (position_ != poDesigned || defaultMonitor_ == dmDesktop)
        return;
    const TForm* anchor = nullptr;
    if (defaultMonitor_ != dmPrimary) {
        anchor =
            defaultMonitor_ == dmActiveForm ? Application->activeForm() : Application->mainForm();
        if (anchor == nullptr || anchor == this || !anchor->visible_)
            return;
    }
    platform::Platform& system = Application->platform();
    const std::vector<platform::Rect> monitors = system.monitors();
    if (monitors.size() < 2)
        return;
    const std::size_t target =
        anchor ? placement::monitorOf(monitors, anchor->outerRect()).value_or(0) : 0;
    const std::size_t current = placement::monitorOf(monitors, outerRect()).value_or(0);
    if (monitors[current] == monitors[target])
        return;
    const platform::Point moved =
        placement::movedOnto(outerRect(), monitors[current], monitors[target]);
    left_ = moved.x;
    top_ = moved.y;
    const platform::Point kept = placement::keptOnScreen(system, outerRect());
    left_ = kept.x;
    top_ = kept.y;
    if (window_)
        window_->setPosition({left_, top_});
}

// The first time it shows, at its designed place or centred on the first
// monitor, and kept on the screen either way (Placement.h); after that
// where it was left.
void TForm::placeFirst() {
    placed_ = true;
    platform::Platform& system = Application->platform();
    if (const std::vector<platform::Rect> monitors = system.monitors();
        position_ == poScreenCenter && !monitors.empty()) {
        const platform::Point centre = placement::centred({width(), height()}, monitors.front());
        left_ = centre.x;
        top_ = centre.y;
    }
    const platform::Point kept = placement::keptOnScreen(system, outerRect());
    // A window already made (shaped before it shows) moves only when it
    // must: a window manager may place a window anew that was moved.
    if (window_ && kept != window_->position())
        window_->setPosition(kept);
    left_ = kept.x;
    top_ = kept.y;
}

void TForm::Show() {
    // Every size that waits for a measure is settled before the window is
    // mapped, so that its first paint follows the map at once.
    for (TControl* control : controls_)
        control->settle();
    visible_ = true;
    if (!placed_)
        placeFirst();
    placeOnMonitor();
    updateScrollBars();
    platform::Window& window = ensureWindow();
    window.show();
    window.raise();
    window.activate();
    if (windowState_ == wsMinimized)
        window.minimize();
}

void TForm::Hide() {
    visible_ = false;
    ReleaseCapture();
    if (window_)
        window_->hide();
}

void TForm::Close() {
    if (Application->mainForm() == this)
        Application->Terminate();
    else if (modal_)
        modalResult_ = mrCancel;
    else
        Hide();
}

// The form hides before the scope gives the others back (and the
// activation, unless it went elsewhere meanwhile).
TModalResult TForm::ShowModal() {
    if (modal_ || visible_)
        throw Exception("Cannot make a visible window modal");
    platform::Window& window = ensureWindow();
    TApplication::ModalScope scope(*Application, this);
    modal_ = true;
    modalResult_ = mrNone;
    window.setModal(true);
    struct Unwind {
        TForm& form;
        platform::Window& window;
        ~Unwind() {
            form.Hide();
            window.setModal(false);
            form.modal_ = false;
        }
    } unwind{*this, window};
    Show();
    if (!Application->runModal(
            window, [this] { return modalResult_ != mrNone || Application->terminated(); }) ||
        Application->terminated())
        modalResult_ = mrCancel;
    scope.giveActivationBack(Application->activeForm() == this);
    return modalResult_;
}

void TForm::Invalidate() {
    invalidateRect({0, 0, clientWidth_, clientHeight_});
}

void TForm::invalidateRect(const platform::Rect& area) {
    if (window_)
        window_->invalidate(area);
}

// --- controls ---------------------------------------------------------------

void TForm::addControl(TControl& control) {
    controls_.push_back(&control);
    if (auto* focusable = dynamic_cast<TWinControl*>(&control))
        tabOrder_.push_back(focusable);
    realign();
}

// A control that goes while it holds the capture ends its press: the rest
// of it, up to the left button's release, goes to no other control.
void TForm::removeControl(TControl& control) {
    if (capture_.refersTo(&control)) {
        capture_.reset();
        pressOrphaned_ = true;
        if (window_)
            window_->releaseMouse();
    }
    std::erase(controls_, &control);
    std::erase(tabOrder_, &control);
    // Gone (its liveness already cleared) or leaving.
    if (!focused_ || focused_.get() == &control)
        focused_.reset();
}

// A focused control that is hidden or disabled loses the focus.
void TForm::controlStateChanged(TControl& control) {
    if (focused_ && focused_.get() == &control && !focused_->CanFocus())
        setActiveControl(nullptr);
}

int TForm::tabOrderOf(const TWinControl& control) const {
    const auto it = std::find(tabOrder_.begin(), tabOrder_.end(), &control);
    return it == tabOrder_.end() ? -1 : int(it - tabOrder_.begin());
}

void TForm::moveInTabOrder(TWinControl& control, int order) {
    std::erase(tabOrder_, &control);
    const auto at = std::size_t(std::clamp(order, 0, int(tabOrder_.size())));
    tabOrder_.insert(tabOrder_.begin() + std::ptrdiff_t(at), &control);
}

void TForm::setActiveControl(TWinControl* control) {
    if (control == focused_)
        return;
    if (control != nullptr && (control->parent() != this || !control->CanFocus()))
        throw Exception("Cannot focus a disabled or invisible window");
    TWinControl* previous = focused_.get();
    focused_ = control;
    if (previous != nullptr)
        previous->focusChanged();
    if (control != nullptr)
        control->focusChanged();
}

void TForm::selectNext(bool forward) {
    const int count = int(tabOrder_.size());
    const int start = focused_ ? tabOrderOf(*focused_.get()) : (forward ? -1 : count);
    for (int step = 1; step <= count; ++step) {
        const int i = ((start + (forward ? step : -step)) % count + count) % count;
        TWinControl* candidate = tabOrder_[std::size_t(i)];
        if (candidate->tabStop_ && candidate->CanFocus()) {
            setActiveControl(candidate);
            return;
        }
    }
}

void TForm::realign() {
    for (TControl* control : controls_) {
        if (control->align_ == alClient)
            control->setBounds(0, 0, clientWidth_, clientHeight_);
    }
    updateScrollBars();
}

// --- scrolling ----------------------------------------------------------------

void TForm::setAutoScroll(bool autoScroll) {
    autoScroll_ = autoScroll;
    updateScrollBars();
}

// A bar that shows takes room from the other direction, which may then need
// its bar too.
void TForm::updateScrollBars() {
    int width = 0, height = 0;
    for (const TControl* control : controls_) {
        if (autoScroll_ && control->visible_ && control->align_ != alClient) {
            width = std::max(width, control->left_ + control->width_);
            height = std::max(height, control->top_ + control->height_);
        }
    }
    constexpr int S = ScrollBar::Size;
    bool horz = width > clientWidth_, vert = height > clientHeight_;
    vert = vert || (horz && height > clientHeight_ - S);
    horz = horz || (vert && width > clientWidth_ - S);
    const platform::Rect before[] = {horzScrollBar_.rect(), vertScrollBar_.rect()};
    const platform::Point offset{horzScrollBar_.position(), vertScrollBar_.position()};
    const int viewWidth = clientWidth_ - (vert ? S : 0);
    const int viewHeight = clientHeight_ - (horz ? S : 0);
    horzScrollBar_.layout(horz ? platform::Rect{0, clientHeight_ - S, viewWidth, clientHeight_}
                               : platform::Rect{},
                          width, viewWidth);
    vertScrollBar_.layout(vert ? platform::Rect{clientWidth_ - S, 0, clientWidth_, viewHeight}
                               : platform::Rect{},
                          height, viewHeight);
    if (!horzScrollBar_.shown() && !vertScrollBar_.shown())
        barHeld_ = nullptr;
    if (before[0] != horzScrollBar_.rect() || before[1] != vertScrollBar_.rect() ||
        offset != platform::Point{horzScrollBar_.position(), vertScrollBar_.position()})
        Invalidate();
}

platform::Rect TForm::viewRect() const {
    return {0, 0, vertScrollBar_.shown() ? vertScrollBar_.rect().left : clientWidth_,
            horzScrollBar_.shown() ? horzScrollBar_.rect().top : clientHeight_};
}

platform::Point TForm::scrolled(platform::Point at) const {
    return {at.x + horzScrollBar_.position(), at.y + vertScrollBar_.position()};
}

void TForm::scrollBy(ScrollBar& bar, int delta) {
    if (bar.shown() && bar.scrollBy(delta))
        Invalidate();
}

TControl* TForm::controlAt(platform::Point at) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* control = *it;
        if (control->visible_ && control->enabled_ && control->boundsRect().contains(at))
            return control;
    }
    return nullptr;
}

TControl* TForm::mouseTarget(platform::Point at) const {
    return capture_ ? capture_.get() : controlAt(at);
}

void TForm::ReleaseCapture() {
    if (barHeld_ != nullptr) {
        barHeld_->release();
        barHeld_ = nullptr;
        if (window_)
            window_->releaseMouse();
    }
    pressOrphaned_ = false;
    if (!capture_)
        return;
    TControl* released = capture_.get();
    released->clicked_ = false;
    capture_.reset();
    if (window_)
        window_->releaseMouse();
    released->pressCancelled();
}

void TForm::beginMove(platform::Point at) {
    heldButtons_ &= ~ssLeft;
    if (window_)
        window_->beginMove(platform::Button::Left, at);
}

void TForm::showCursorOf(const TControl* control) {
    if (window_)
        window_->setCursor(control != nullptr && control->cursor_ == crHandPoint
                               ? platform::Cursor::Hand
                               : platform::Cursor::Arrow);
}

TShiftState TForm::shiftState(platform::Modifiers modifiers) const {
    TShiftState shift = heldButtons_;
    if (modifiers & platform::Shift)
        shift |= ssShift;
    if (modifiers & platform::Control)
        shift |= ssCtrl;
    if (modifiers & platform::Alt)
        shift |= ssAlt;
    return shift;
}

// --- what the window tells ----------------------------------------------------

void TForm::paint(platform::Surface& surface, const platform::Rect& area) {
    guarded(this, [&] {
        surface.fill(area, color_);
        const platform::Point offset{-horzScrollBar_.position(), -vertScrollBar_.position()};
        const platform::Rect view = intersection(viewRect(), area);
        for (TControl* control : controls_) {
            if (!control->visible_)
                continue;
            const platform::Rect box = control->boundsRect();
            const platform::Rect clip = intersection({box.left + offset.x, box.top + offset.y,
                                                      box.right + offset.x, box.bottom + offset.y},
                                                     view);
            if (clip.empty())
                continue;
            ShiftedSurface shifted(surface, offset, clip);
            control->paint(shifted);
        }
        for (const ScrollBar* bar : {&horzScrollBar_, &vertScrollBar_}) {
            const platform::Rect clip = intersection(bar->rect(), area);
            if (clip.empty())
                continue;
            surface.setClip(clip);
            bar->paint(surface);
        }
    });
}

void TForm::mouseMove(platform::Point at, platform::Modifiers modifiers) {
    if (!enabled_)
        return;
    if (barHeld_ != nullptr) {
        if (barHeld_->drag(at))
            Invalidate();
        return;
    }
    if (!capture_ && !viewRect().contains(at)) {
        showCursorOf(nullptr);
        return;
    }
    at = scrolled(at);
    guarded(this, [&] {
        TControl* target = mouseTarget(at);
        if (!capture_)
            showCursorOf(target);
        if (target != nullptr)
            target->mouseMove(shiftState(modifiers), at.x - target->left_, at.y - target->top_);
    });
}

void TForm::mouseDown(platform::Button which, platform::Point at, platform::Modifiers modifiers,
                      bool twice) {
    if (!enabled_)
        return;
    const TMouseButton button = mouseButton(which);
    heldButtons_ |= buttonBit(button);
    if (button == mbLeft)
        pressOrphaned_ = false;
    if (!capture_ && barHeld_ == nullptr && !viewRect().contains(at)) {
        for (ScrollBar* bar : {&horzScrollBar_, &vertScrollBar_}) {
            if (button == mbLeft && bar->shown() && bar->rect().contains(at)) {
                barHeld_ = bar;
                window_->captureMouse();
                if (bar->press(at))
                    Invalidate();
            }
        }
        return;
    }
    at = scrolled(at);
    // Each handler may close or destroy this form or the control: both are
    // checked before they are touched again.
    const Weak<TForm> self(this);
    guarded(this, [&] {
        const Weak<TControl> target = mouseTarget(at);
        if (!capture_)
            showCursorOf(target.get());
        if (!target)
            return;
        const bool dbl = twice && !target->doubleClickIsPress();
        const TShiftState shift = shiftState(modifiers) | (dbl ? ssDouble : 0u);
        const int x = at.x - target->left_, y = at.y - target->top_;
        if (button == mbLeft) {
            capture_ = target;
            window_->captureMouse();
            if (dbl) {
                target->dblClick();
                if (!self || !target)
                    return;
            } else {
                target->clicked_ = true;
            }
        }
        target->mouseDown(button, shift, x, y);
    });
}

void TForm::mouseUp(platform::Button which, platform::Point at, platform::Modifiers modifiers) {
    const TMouseButton button = mouseButton(which);
    heldButtons_ &= ~buttonBit(button);
    if (!enabled_)
        return;
    if (barHeld_ != nullptr) {
        if (button == mbLeft) {
            barHeld_->release();
            barHeld_ = nullptr;
            window_->releaseMouse();
        }
        return;
    }
    if (button == mbLeft && pressOrphaned_) {
        pressOrphaned_ = false;
        return;
    }
    if (!capture_ && !viewRect().contains(at))
        return;
    at = scrolled(at);
    const Weak<TForm> self(this);
    guarded(this, [&] {
        const Weak<TControl> target = mouseTarget(at);
        if (!target)
            return;
        const int x = at.x - target->left_;
        const int y = at.y - target->top_;
        if (button == mbLeft) {
            if (capture_ == target.get()) {
                capture_.reset();
                window_->releaseMouse();
                showCursorOf(controlAt(at));
            }
            if (target->clicked_) {
                target->clicked_ = false;
                if (x >= 0 && y >= 0 && x < target->width_ && y < target->height_)
                    target->click();
                if (!self || !target)
                    return;
            }
        }
        target->mouseUp(button, shiftState(modifiers), x, y);
    });
}

// No control of this layer has a wheel event: the wheel scrolls the form,
// three steps a click, away from the user upwards.
void TForm::wheel(int clicks, platform::Point, platform::Modifiers) {
    if (enabled_)
        scrollBy(vertScrollBar_, -clicks * 3 * ScrollBar::Step);
}

void TForm::keyDown(platform::Key key, char32_t character, platform::Modifiers modifiers) {
    if (!enabled_)
        return;
    const Weak<TForm> self(this);
    guarded(this, [&] {
        if (key == platform::Key::Tab) {
            if ((modifiers & (platform::Control | platform::Alt)) == 0)
                selectNext((modifiers & platform::Shift) == 0);
            return;
        }
        const TShiftState shift = shiftState(modifiers);
        if (TWinControl* focused = focused_.get();
            focused != nullptr && focused->CanFocus() && focused->keyDown(key, character, shift))
            return;
        if (!self)
            return;
        if ((key == platform::Key::Enter || key == platform::Key::Escape) && modifiers == 0) {
            // A copy: a button's handler may destroy controls, or the form.
            const std::vector<Weak<TWinControl>> order(tabOrder_.begin(), tabOrder_.end());
            for (const Weak<TWinControl>& control : order) {
                if (control && control->CanFocus() && control->dialogKey(key))
                    return;
                if (!self)
                    return;
            }
        }
        if (character == 0)
            return;
        char32_t typed = character;
        if (const TKeyPressEvent handler = OnKeyPress)
            handler(this, typed);
    });
}

void TForm::keyUp(platform::Key key, platform::Modifiers modifiers) {
    if (!enabled_ || !focused_)
        return;
    guarded(this, [&] { focused_->keyUp(key, shiftState(modifiers)); });
}

void TForm::activated(bool active) {
    active_ = active;
    Application->formActivated(*this, active);
    guarded(this, [&] {
        if (active && !focused_)
            selectNext(true);
        else if (focused_)
            focused_->focusChanged();
    });
}

void TForm::closeRequested() {
    guarded(this, [this] { Close(); });
}

void TForm::stateChanged(platform::WindowState state) {
    constexpr TWindowState states[] = {wsNormal, wsMinimized, wsMaximized};
    windowState_ = states[static_cast<int>(state)];
}

void TForm::moved(platform::Point screenPosition) {
    left_ = screenPosition.x;
    top_ = screenPosition.y;
}

void TForm::resized(platform::Size clientSize) {
    clientWidth_ = clientSize.width;
    clientHeight_ = clientSize.height;
    realign();
}

void TForm::captureLost() {
    ReleaseCapture();
}

void TForm::pressedWhileDisabled() {
    Application->pressedWhileModal();
}

} // namespace forms
