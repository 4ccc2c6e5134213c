// Controls: the pictures and other graphic controls a form draws and routes
// input to.
//
// A control has no window of its own.  It sits in its parent form's list in
// creation order, which is also the stacking order (the first at the back).
// The form paints it clipped to its rectangle and hands it mouse input by the
// hit rule (Routing.h); the control turns that into its events.  Changing a
// property that shows only marks the control's rectangle for repainting, so
// everything a handler changes appears together at the next paint.
//
// A control's Caption and Font are its text; a control follows its form's
// Font (ParentFont) until a part of its own font is set.  A TWinControl can
// also take the keyboard focus, which its form's router keeps together with
// the tab order (Routing.h).
#pragma once

#include "forms/Component.h"
#include "forms/Font.h"
#include "forms/Picture.h"
#include "forms/Types.h"

#include <memory>
#include <optional>

namespace forms {

class TForm;
struct Scale;

class TControl : public TComponent {
public:
    explicit TControl(TComponent* Owner);
    ~TControl() override;

    std::string_view ClassName() const override { return "TControl"; }

    // Reading the place or size first settles a size that waits for its
    // measure (deferBounds()).
    int left() const { return settled().left_; }
    int top() const { return settled().top_; }
    int width() const { return settled().width_; }
    int height() const { return settled().height_; }
    void setLeft(int left) { setBounds(left, top_, width_, height_); }
    void setTop(int top) { setBounds(left_, top, width_, height_); }
    void setWidth(int width) { setBounds(left_, top_, width, height_); }
    void setHeight(int height) { setBounds(left_, top_, width_, height); }
    // Every change of place or size ends here.
    virtual void setBounds(int left, int top, int width, int height);
    platform::Rect boundsRect() const {
        settle();
        return {left_, top_, left_ + width_, top_ + height_};
    }

    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    TCursor cursor() const { return cursor_; }
    void setCursor(TCursor cursor) { cursor_ = cursor; }
    TAlign align() const { return align_; }
    void setAlign(TAlign align);
    std::string caption() const { return caption_; }
    void setCaption(std::string caption);
    TFont* font() { return &font_; }
    // Copies the settings of `font`; the control keeps its own font object.
    void setFont(TFont* font) { font_.Assign(*font); }
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool parentFont);

    // What a screen reader is told of the control (Accessibility.h): its
    // role (arNone, the default but for labels and buttons, leaves it out),
    // its name (the Caption as shown when none is set), a description, a
    // link's target, and whether it is a polite live region, whose every new
    // name a reader speaks.
    TAccessibleRole accessibleRole() const { return accessibleRole_; }
    void setAccessibleRole(TAccessibleRole role);
    std::string accessibleName() const;
    void setAccessibleName(std::string name);
    std::string accessibleDescription() const { return accessibleDescription_; }
    void setAccessibleDescription(std::string description) {
        accessibleDescription_ = std::move(description);
    }
    std::string accessibleTarget() const { return accessibleTarget_; }
    void setAccessibleTarget(std::string target) { accessibleTarget_ = std::move(target); }
    bool accessibleLive() const { return accessibleLive_; }
    void setAccessibleLive(bool live) { accessibleLive_ = live; }

    // Joins the form's control list on top of the controls already there.
    TForm* parent() const { return parent_; }
    void setParent(TForm* parent);

    Property<TControl, int, &TControl::left, &TControl::setLeft> Left{this};
    Property<TControl, int, &TControl::top, &TControl::setTop> Top{this};
    Property<TControl, int, &TControl::width, &TControl::setWidth> Width{this};
    Property<TControl, int, &TControl::height, &TControl::setHeight> Height{this};
    Property<TControl, bool, &TControl::visible, &TControl::setVisible> Visible{this};
    Property<TControl, bool, &TControl::enabled, &TControl::setEnabled> Enabled{this};
    Property<TControl, TCursor, &TControl::cursor, &TControl::setCursor> Cursor{this};
    Property<TControl, TAlign, &TControl::align, &TControl::setAlign> Align{this};
    Property<TControl, std::string, &TControl::caption, &TControl::setCaption> Caption{this};
    Property<TControl, TFont*, &TControl::font, &TControl::setFont> Font{this};
    Property<TControl, bool, &TControl::parentFont, &TControl::setParentFont> ParentFont{this};
    Property<TControl, TForm*, &TControl::parent, &TControl::setParent> Parent{this};
    Property<TControl, TAccessibleRole, &TControl::accessibleRole, &TControl::setAccessibleRole>
        AccessibleRole{this};
    Property<TControl, std::string, &TControl::accessibleName, &TControl::setAccessibleName>
        AccessibleName{this};
    Property<TControl, std::string, &TControl::accessibleDescription,
             &TControl::setAccessibleDescription>
        AccessibleDescription{this};
    Property<TControl, std::string, &TControl::accessibleTarget, &TControl::setAccessibleTarget>
        AccessibleTarget{this};
    Property<TControl, bool, &TControl::accessibleLive, &TControl::setAccessibleLive>
        AccessibleLive{this};

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // Marks the control's rectangle of its form for repainting.
    void Invalidate();

    // The place and size as they stand, without settling a size that waits
    // for its measure.
    platform::Rect currentBounds() const { return {left_, top_, left_ + width_, top_ + height_}; }
    // Settles a size that waits for its measure (deferBounds()); the form
    // does it for each control before it shows.
    void settle() const {
        if (boundsDeferred_) {
            TControl& self = const_cast<TControl&>(*this);
            self.boundsDeferred_ = false;
            self.settleBounds();
        }
    }
    // Takes up the form's font again, when the control follows it
    // (ParentFont); the form calls it when its font changes.
    void adoptParentFont();

    // What the form and its router call (Routing.h); a control class
    // overrides them.  paint() draws in client pixels, already clipped to the
    // control's rectangle; mouse points are relative to the control.
    virtual void paint(platform::Surface& surface);
    virtual void mouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void mouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void mouseMove(TShiftState shift, int x, int y);
    virtual void click();
    virtual void dblClick();
    // Told when a left press on the control ends without its release: the
    // form gave the mouse capture up (hidden, another window took it).
    virtual void pressCancelled() {}
    // Whether the second press of a double-click is a plain press here (a
    // button's) rather than a double-click.
    virtual bool doubleClickIsPress() const { return false; }
    // Fits the control to another screen density (Scale.h): its place and
    // size, then its own font (a font it follows from its form changes with
    // the form's).  The scale runs from the design, which the first call
    // keeps (the layout's place, size, font and pictures), so that fitting
    // again to another density, or back, gives what fitting once gives.
    virtual void changeScale(const Scale& scale);

protected:
    // Told once the control has joined its form.
    virtual void placed() {}
    // The caption as a reader hears it, its accelerator's '&' left out.
    virtual std::string shownCaption() const;
    // Told after a change of Caption, of the font or of Enabled.
    virtual void textChanged() { Invalidate(); }
    virtual void fontChanged() { Invalidate(); }
    virtual void enabledChanged() { Invalidate(); }
    // A size that needs a measure (a label's text, which needs the font
    // opened) waits until the control's place or size is first read, or its
    // form is shown: then settleBounds() runs once.  So a form nobody has
    // seen yet costs no font.
    void deferBounds() { boundsDeferred_ = true; }
    virtual void settleBounds() {}

private:
    const TControl& settled() const {
        settle();
        return *this;
    }

    TForm* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool boundsDeferred_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    TCursor cursor_ = crDefault;
    TAlign align_ = alNone;
    std::string caption_;
    TAccessibleRole accessibleRole_ = arNone;
    std::string accessibleName_;
    std::string accessibleDescription_;
    std::string accessibleTarget_;
    bool accessibleLive_ = false;
    TFont font_;
    bool parentFont_ = true;
    bool adoptingFont_ = false; // the change comes from the form's font
    struct Designed {
        int left, top, width, height, fontHeight;
    };
    std::optional<Designed> designed_; // kept by the first changeScale
};

// A control that can hold the keyboard focus of its form.  It has no window
// of its own either: the form hands it the keys while it has the focus.
class TWinControl : public TControl {
public:
    using TControl::TControl;
    std::string_view ClassName() const override { return "TWinControl"; }

    // The place in the form's tab order, from 0; setting it moves the control
    // there and the others after it.  Set before the control joins a form,
    // it takes effect when it joins.
    int tabOrder() const;
    void setTabOrder(int order);
    // Whether Tab stops at the control.
    bool tabStop() const { return tabStop_; }
    void setTabStop(bool tabStop) { tabStop_ = tabStop; }

    Property<TWinControl, int, &TWinControl::tabOrder, &TWinControl::setTabOrder> TabOrder{this};
    Property<TWinControl, bool, &TWinControl::tabStop, &TWinControl::setTabStop> TabStop{this};

    // The form's focused control while the form is the active window.
    bool Focused() const;
    // On a form, visible and enabled.
    bool CanFocus() const;
    void SetFocus();

    // What the form's router calls (Routing.h); a control class overrides
    // them.  A key (press or repeat) while the control has the focus; true
    // when the control used it up, so that it goes no further.
    virtual bool keyDown(platform::Key, TShiftState) { return false; }
    virtual void keyUp(platform::Key, TShiftState) {}
    // Enter or Escape without modifiers that the focused control left: true
    // when this control took it (a default or a cancel button).
    virtual bool dialogKey(platform::Key) { return false; }
    // Told when the control gains or loses the focus, or its form the
    // activation while the control has the focus.
    virtual void focusChanged() { Invalidate(); }

protected:
    void placed() override;

private:
    bool tabStop_ = true;
    int pendingTabOrder_ = -1;
};

// A control that only draws into its form.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    std::string_view ClassName() const override { return "TGraphicControl"; }
};

// A picture, drawn unscaled from the control's upper-left pixel.  Opaque
// pictures are drawn whole (pixels of alpha 0 excepted); a transparent one
// leaves the pixels of its bottom-left pixel's colour undrawn.  Without a
// picture the control draws nothing but still takes the mouse.
class TImage : public TGraphicControl {
public:
    using PicturePtr = std::shared_ptr<const forms::Picture>;

    using TGraphicControl::TGraphicControl;
    std::string_view ClassName() const override { return "TImage"; }

    PicturePtr picture() const { return picture_; }
    void setPicture(PicturePtr picture);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);
    bool transparent() const { return transparent_; }
    void setTransparent(bool transparent);

    Property<TImage, PicturePtr, &TImage::picture, &TImage::setPicture> Picture{this};
    Property<TImage, bool, &TImage::autoSize, &TImage::setAutoSize> AutoSize{this};
    Property<TImage, bool, &TImage::transparent, &TImage::setTransparent> Transparent{this};

protected:
    void paint(platform::Surface& surface) override;
    // The picture is enlarged by the whole factor only.
    void changeScale(const Scale& scale) override;

private:
    void fitPicture();

    PicturePtr picture_;
    std::optional<PicturePtr> designedPicture_; // kept by the first changeScale
    bool autoSize_ = false;
    bool transparent_ = false;
};

} // namespace forms
