#include "forms/Controls.h"

#include "forms/Accessibility.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Scale.h"

namespace forms {

TControl::TControl(TComponent* Owner) : TComponent(Owner) {
    // A font change made by hand stops the control following its parent's font; adoptingFont_
    // marks the changes that adoptParentFont() makes, so those leave parentFont_ on.
    font_.OnChange = [this] {
        if (!adoptingFont_)
            parentFont_ = false;
        fontChanged();
    };
}

TControl::~TControl() {
    // Comes first so that a Weak to this control is already null while the form removes it.
    destroying();
    setParent(nullptr);
}

void TControl::changeScale(const Scale& scale) {
    // The design is recorded at the first call, and every scale is applied to it, not to the
    // result of the scale before.
    if (!designed_)
        designed_ = Designed{left_, top_, width_, height_, font_.height()};
    const Designed& d = *designed_;
    setBounds(scale.place(d.left), scale.place(d.top), scale.size(d.left, d.width),
              scale.size(d.top, d.height));
    // A followed font is left to the parent: setting its height here would count as a change by
    // hand and clear parentFont_.
    if (!parentFont_)
        font_.setHeight(scale.fontHeight(d.fontHeight));
}

void TControl::setBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // Called before and after the change, so both the old rectangle and the new one are repainted.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
}

void TControl::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    // Shown or hidden, its rectangle needs painting anew.
    if (parent_ != nullptr) {
        parent_->invalidateRect(boundsRect());
        parent_->controlStateChanged(*this);
        if (accessibleRole_ != arNone)
            accessibility::elementsChanged(*parent_);
    }
}

void TControl::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    enabledChanged();
    if (parent_ != nullptr)
        parent_->controlStateChanged(*this);
}

void TControl::setCaption(std::string caption) {
    if (caption == caption_)
        return;
    caption_ = std::move(caption);
    textChanged();
    if (parent_ != nullptr && accessibleRole_ != arNone && accessibleName_.empty())
        accessibility::nameChanged(*parent_, *this);
}

std::string TControl::accessibleName() const {
    return accessibleName_.empty() ? shownCaption() : accessibleName_;
}

std::string TControl::shownCaption() const {
    return accessibility::shownText(caption_);
}

void TControl::setAccessibleName(std::string name) {
    if (name == accessibleName_)
        return;
    accessibleName_ = std::move(name);
    if (parent_ != nullptr && accessibleRole_ != arNone)
        accessibility::nameChanged(*parent_, *this);
}

void TControl::setAccessibleRole(TAccessibleRole role) {
    if (role == accessibleRole_)
        return;
    accessibleRole_ = role;
    if (parent_ != nullptr)
        accessibility::elementsChanged(*parent_);
}

void TControl::setParentFont(bool parentFont) {
    parentFont_ = parentFont;
    // Turning it off keeps the present font; turning it on without a parent takes effect once
    // setParent() adopts.
    if (parentFont_)
        adoptParentFont();
}

void TControl::adoptParentFont() {
    if (parent_ == nullptr || !parentFont_)
        return;
    adoptingFont_ = true;
    font_.Assign(*parent_->font());
    adoptingFont_ = false;
}

void TControl::setAlign(TAlign align) {
    align_ = align;
    if (parent_ != nullptr)
        parent_->realign();
}

void TControl::setParent(TForm* parent) {
    if (parent == parent_)
        return;
    if (parent_ != nullptr) {
        // Must run while parent_ is still the old form, which has to repaint the place left
        // behind.
        Invalidate();
        parent_->removeControl(*this);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->addControl(*this);
        adoptParentFont();
        Invalidate();
        // Comes last, since an override such as TWinControl's needs the control to be in the
        // form's list already.
        placed();
    }
}

// The rectangle as it stands: a size still waiting for its measure
// invalidates its new rectangle once it is settled.
void TControl::Invalidate() {
    if (parent_ != nullptr && visible_)
        parent_->invalidateRect(currentBounds());
}

void TControl::paint(platform::Surface&) {}

// A handler may destroy the control, and with it its event: the call keeps
// the handler alive (Types.h: Event), nothing here touches the control
// after it, and the router checks the control before it goes on
// (Routing.h).
void TControl::mouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TControl::mouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TControl::mouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TControl::click() {
    if (OnClick)
        OnClick(this);
}

void TControl::dblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

int TWinControl::tabOrder() const {
    return parent() != nullptr ? parent()->tabOrderOf(*this) : pendingTabOrder_;
}

void TWinControl::setTabOrder(int order) {
    if (parent() != nullptr)
        parent()->moveInTabOrder(*this, order);
    else
        pendingTabOrder_ = order;
}

void TWinControl::placed() {
    // An order set before there was a form waits until now; -1 means none is waiting, and
    // resetting to it keeps the order from being applied again on another form.
    if (pendingTabOrder_ >= 0)
        parent()->moveInTabOrder(*this, pendingTabOrder_);
    pendingTabOrder_ = -1;
}

bool TWinControl::Focused() const {
    // The active control of an inactive form does not count as focused.
    return parent() != nullptr && parent()->active() && parent()->activeControl() == this;
}

bool TWinControl::CanFocus() const {
    return parent() != nullptr && visible() && enabled();
}

void TWinControl::SetFocus() {
    if (parent() != nullptr)
        parent()->setActiveControl(this);
}

void TImage::setPicture(PicturePtr picture) {
    picture_ = std::move(picture);
    // A new size invalidates through setBounds(); the Invalidate() after it covers a picture of
    // the same size.
    fitPicture();
    Invalidate();
}

void TImage::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    fitPicture();
}

void TImage::setTransparent(bool transparent) {
    if (transparent == transparent_)
        return;
    transparent_ = transparent;
    Invalidate();
}

void TImage::changeScale(const Scale& scale) {
    TGraphicControl::changeScale(scale);
    if (!designedPicture_)
        designedPicture_ = picture_;
    // Runs after the bounds are scaled, so with AutoSize on the enlarged picture's own size
    // replaces the scaled width and height.
    setPicture(scale.picture(*designedPicture_));
}

void TImage::fitPicture() {
    // A missing or empty picture leaves the size as it is, so the control does not shrink to
    // nothing.
    if (autoSize_ && picture_ && !picture_->empty())
        setBounds(left(), top(), picture_->width, picture_->height);
}

void TImage::paint(platform::Surface& surface) {
    if (!picture_ || picture_->empty())
        return;
    std::optional<platform::Colour> key;
    // Stays unset when Transparent is off, so no colour is keyed out.
    if (transparent_)
        key = picture_->keyColour() & 0xFFFFFFu;
    surface.drawImage(picture_->image(Application->platform(), key), {left(), top()});
}

} // namespace forms
