#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Binder.h"
#include "forms/Placement.h"
#include "forms/Resources.h"
#include "forms/Scale.h"

#include <algorithm>
#include <cassert>

namespace forms {

namespace {

// A sizeable window's frame on the desktop the layouts were made on: their
// outer sizes (Width, Height) count it in.
constexpr platform::Edges LayoutFrame{4, 23, 4, 4};

} // namespace

TForm::TForm(TComponent* Owner) : TComponent(Owner), application_(*Application) {
    font_.OnChange = [this] {
        for (TControl* control : controls_)
            control->adoptParentFont();
        Invalidate();
    };
    application_.formCreated(*this);
}

TForm::TForm(TComponent* Owner, std::string layoutResource) : TForm(Owner) {
    layoutResource_ = std::move(layoutResource);
}

TForm::~TForm() {
    destroying();
    // The controls leave this form as they go, so they go while it is whole.
    destroyComponents();
    application_.formDestroyed(*this);
}

void TForm::declare(Declarations&) {}

void TForm::load() {
    if (!layoutResource_.empty()) {
        bindLayout(*this, resourceText(layoutResource_), layoutResource_);
        design_ = Design{pixelsPerInch_, textHeight_,    clientWidth_,
                         clientHeight_,  font_.height(), shape_};
        scaleTo(application_.platform().pixelsPerInch());
        loaded(); // after every object in it
    }
    handled(this, [this] {
        if (OnCreate)
            OnCreate(this);
    });
}

// Every fit starts from the design, so that a form fitted to one density
// and then to another is the form fitted once to the second.  The controls
// go first, each scaling the place and size it was given; then the client
// area, which places the alClient ones anew; then the form's font, which
// the controls that follow it take up, measuring their text afresh.
void TForm::scaleTo(int screen) {
    if (!design_ || screen == pixelsPerInch_)
        return;
    const Design& design = *design_;
    const platform::Edges frame = designedFrame();
    const platform::Rect outer{left_, top_, left_ + design.clientWidth + frame.left + frame.right,
                               top_ + design.clientHeight + frame.top + frame.bottom};
    platform::Font font = font_.platformFont();
    font.pixelHeight = design.fontHeight;
    // At the designed density the design itself: the identity scale.
    const Scale scale = screenScale(application_.platform(),
                                    {design.pixelsPerInch, design.textHeight, font, outer}, screen)
                            .value_or(Scale{});
    pixelsPerInch_ = screen;
    textHeight_ = design.textHeight > 0 && screen != design.pixelsPerInch ? scale.numerator
                                                                          : design.textHeight;
    const std::vector<TControl*> controls = controls_;
    for (TControl* control : controls)
        control->changeScale(scale);
    platform::Size client{scale.place(design.clientWidth), scale.place(design.clientHeight)};
    // Places that follow the text may outgrow the screen, where the whole
    // factor of a skin is held to it (Scale.h): such a form is cut down to
    // its monitor's work area, and its scroll bars show the rest.
    if (design.textHeight > 0 && screen != design.pixelsPerInch)
        if (const std::optional<platform::Rect> area =
                placement::workAreaOf(application_.platform(), outer))
            client = placement::fittedClient(client, frame, *area);
    clientWidth_ = client.width;
    setClientHeight(client.height);
    font_.setHeight(scale.fontHeight(design.fontHeight));
    if (design.shape)
        setShape(enlarged(*design.shape, scale.pictures));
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
        window_->setIcon(icon_->view());
}

void TForm::setVisible(bool visible) {
    if (visible)
        Show();
    else
        Hide();
}

// The window is asked whatever the form was last told: it acts on the
// state the window system has (Platform.h).
void TForm::setWindowState(TWindowState state) {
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
    options.className = ClassName(); // the form class's, as the desktop may show it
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
    TForm* main = application_.mainForm();
    options.taskbarEntry = main == nullptr || main == this;
    if (!options.taskbarEntry && main->window_)
        options.owner = main->window_.get();
    options.position = {left_, top_};
    window_ = application_.platform().createWindow(options, *this);
    if (const TImage::PicturePtr icon = icon_ ? icon_ : application_.icon())
        window_->setIcon(icon->view());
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
    router_.pairBroken();
    if (window_) {
        window_->setEnabled(enabled);
        // A disabled window takes no input: the pointer over it is the arrow
        // until the next move over the window enabled again.
        if (!enabled)
            window_->setCursor(platform::Cursor::Arrow);
    }
}

platform::Rect TForm::outerRect() const {
    return {left_, top_, left_ + width(), top_ + height()};
}

// A form at its designed place that is shown while the form its default
// monitor names stands on another monitor moves onto that one (Placement.h:
// followed).  Without a form to follow the monitors are not asked for (the
// program's first window, at start-up).
void TForm::placeOnMonitor() {
    if (position_ != poDesigned || defaultMonitor_ == dmDesktop)
        return;
    std::optional<platform::Rect> anchor;
    if (defaultMonitor_ != dmPrimary) {
        const TForm* form =
            defaultMonitor_ == dmActiveForm ? application_.activeForm() : application_.mainForm();
        if (form == nullptr || form == this || !form->visible_)
            return;
        anchor = form->outerRect();
    }
    platform::Platform& system = application_.platform();
    const std::optional<platform::Point> moved =
        placement::followed(outerRect(), anchor, system.monitors());
    if (!moved)
        return;
    left_ = moved->x;
    top_ = moved->y;
    const platform::Point kept = placement::keptOnScreen(system, outerRect());
    left_ = kept.x;
    top_ = kept.y;
    if (window_)
        window_->setPosition({left_, top_});
}

// The first time it shows, by the rules of Placement.h (firstPlace); after
// that where it was left.
void TForm::placeFirst() {
    placed_ = true;
    platform::Platform& system = application_.platform();
    const std::vector<platform::Rect> monitors = system.monitors();
    const platform::Point kept = placement::firstPlace(outerRect(), position_ == poScreenCenter,
                                                       monitors, system.workAreas());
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
    router_.pairBroken();
    ReleaseCapture();
    if (window_)
        window_->hide();
}

void TForm::Close() {
    if (application_.mainForm() == this)
        application_.Terminate();
    else if (modal_)
        modalResult_ = mrCancel;
    else
        Hide();
}

TModalResult TForm::ShowModal() {
    return application_.showModal(*this);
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
    assert(control.parent() == this);
    controls_.push_back(&control);
    router_.added(control);
    realign();
}

void TForm::removeControl(TControl& control) {
    assert(control.parent() == this);
    router_.removed(control);
    std::erase(controls_, &control);
}

void TForm::controlStateChanged(TControl& control) {
    router_.stateChanged(control);
}

int TForm::tabOrderOf(const TWinControl& control) const {
    return router_.tabOrderOf(control);
}

void TForm::moveInTabOrder(TWinControl& control, int order) {
    router_.moveInTabOrder(control, order);
}

void TForm::setActiveControl(TWinControl* control) {
    router_.setFocus(control);
}

void TForm::realign() {
    for (TControl* control : controls_)
        if (control->align() == alClient)
            control->setBounds(0, 0, clientWidth_, clientHeight_);
    updateScrollBars();
}

void TForm::setAutoScroll(bool autoScroll) {
    autoScroll_ = autoScroll;
    updateScrollBars();
}

void TForm::updateScrollBars() {
    // The sizes as they stand: reading them would settle a waiting measure.
    platform::Size extent;
    for (const TControl* control : controls_) {
        if (autoScroll_ && control->visible() && control->align() != alClient) {
            const platform::Rect bounds = control->currentBounds();
            extent.width = std::max(extent.width, bounds.right);
            extent.height = std::max(extent.height, bounds.bottom);
        }
    }
    scroll_.layout({clientWidth_, clientHeight_}, extent);
}

TControl* TForm::controlAt(platform::Point at) const {
    return router_.hitTest(at).control;
}

void TForm::ReleaseCapture() {
    input_.releaseCapture();
}

void TForm::beginMove(platform::Point at) {
    router_.leftButtonTaken();
    if (window_)
        window_->beginMove(platform::Button::Left, at);
}

// --- what the window tells ----------------------------------------------------
//
// The mouse goes to the scroll bars or the router (FormInput.h), the keys to
// the router.

void TForm::paint(platform::Surface& surface, const platform::Rect& area) {
    handled(this, [&] {
        surface.fill(area, color_);
        scroll_.paint(surface, area, controls_,
                      [](TControl& control, platform::Surface& on) { control.paint(on); });
    });
}

void TForm::mouseMove(platform::Point at, platform::Modifiers modifiers) {
    input_.mouseMove(at, modifiers);
}

void TForm::mouseDown(platform::Button button, platform::Point at, platform::Modifiers modifiers,
                      bool twice) {
    input_.mouseDown(button, at, modifiers, twice);
}

void TForm::mouseUp(platform::Button button, platform::Point at, platform::Modifiers modifiers) {
    input_.mouseUp(button, at, modifiers);
}

void TForm::wheel(int clicks, platform::Point, platform::Modifiers) {
    input_.wheel(clicks);
}

bool TForm::keyDown(platform::Key key, platform::Modifiers modifiers) {
    return enabled_ && router_.keyDown(key, modifiers);
}

void TForm::typed(char32_t character, bool system) {
    if (enabled_)
        router_.typed(character, system);
}

void TForm::keyUp(platform::Key key, platform::Modifiers modifiers) {
    if (enabled_)
        router_.keyUp(key, modifiers);
}

void TForm::activated(bool active) {
    active_ = active;
    application_.formActivated(*this, active);
    router_.activated(active);
}

void TForm::closeRequested() {
    handled(this, [this] { Close(); });
}

void TForm::stateChanged(platform::WindowState state) {
    constexpr TWindowState states[] = {wsNormal, wsMinimized, wsMaximized};
    windowState_ = states[static_cast<int>(state)];
    if (state == platform::WindowState::Minimized)
        router_.pairBroken();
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

void TForm::densityChanged(int pixelsPerInch) {
    scaleTo(pixelsPerInch);
}

void TForm::captureLost() {
    ReleaseCapture();
}

void TForm::pressedWhileDisabled() {
    application_.pressedWhileModal();
}

} // namespace forms
