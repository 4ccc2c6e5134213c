// TBitBtn: a push button with a picture beside its caption.
//
// It takes the keyboard focus (TWinControl) and is clicked by a left press
// on it released inside it (it shows pressed while the pointer is on it), by
// Space while it has the focus (pressed on the key's press, clicked on its
// release), by Enter while it has the focus, by Enter anywhere in the form
// while it is the Default button and the focused control is no button, and
// by Escape while it is the Cancel button.  The second press of a quick
// double-click is a press like the first.  A click sets the form's
// ModalResult to the button's, then runs OnClick.
//
// Drawing: a raised face (sunken while pressed) with a one-pixel frame in
// the window-frame colour while it is the default button or has the focus;
// the glyph (the first of its NumGlyphs images side by side, the second when
// disabled; the colour of the picture's bottom-left pixel is transparent)
// and the caption placed as a pair, Spacing pixels apart, by Layout and
// Margin (-1: the pair centred both ways); the content one pixel right and
// down while pressed; a dotted focus rectangle 4 pixels inside the edge
// while it has the focus.
//
// Kind sets a standard button up: for bkOK Default on, Cancel off, the
// caption "OK" (while a layout loads, only when the layout gave none), the
// ModalResult mrOk, the stock picture "bbok.png" (decoded once and shared by
// every such button) and NumGlyphs 2.
#pragma once

#include "forms/Controls.h"

namespace forms {

enum TBitBtnKind { bkCustom, bkOK };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TBitBtn : public TWinControl {
public:
    using PicturePtr = std::shared_ptr<const forms::Picture>;

    explicit TBitBtn(TComponent* Owner);
    std::string_view ClassName() const override { return "TBitBtn"; }

    TBitBtnKind kind() const { return kind_; }
    void setKind(TBitBtnKind kind);
    PicturePtr glyph() const { return glyph_; }
    void setGlyph(PicturePtr glyph);
    int numGlyphs() const { return numGlyphs_; }
    void setNumGlyphs(int count);
    TButtonLayout layout() const { return layout_; }
    void setLayout(TButtonLayout layout);
    int spacing() const { return spacing_; }
    void setSpacing(int spacing);
    int margin() const { return margin_; }
    void setMargin(int margin);
    bool isDefault() const { return default_; }
    void setDefault(bool isDefault);
    bool cancel() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }
    TModalResult modalResult() const { return modalResult_; }
    void setModalResult(TModalResult result) { modalResult_ = result; }

    Property<TBitBtn, TBitBtnKind, &TBitBtn::kind, &TBitBtn::setKind> Kind{this};
    Property<TBitBtn, PicturePtr, &TBitBtn::glyph, &TBitBtn::setGlyph> Glyph{this};
    Property<TBitBtn, int, &TBitBtn::numGlyphs, &TBitBtn::setNumGlyphs> NumGlyphs{this};
    Property<TBitBtn, TButtonLayout, &TBitBtn::layout, &TBitBtn::setLayout> Layout{this};
    Property<TBitBtn, int, &TBitBtn::spacing, &TBitBtn::setSpacing> Spacing{this};
    Property<TBitBtn, int, &TBitBtn::margin, &TBitBtn::setMargin> Margin{this};
    Property<TBitBtn, bool, &TBitBtn::isDefault, &TBitBtn::setDefault> Default{this};
    Property<TBitBtn, bool, &TBitBtn::cancel, &TBitBtn::setCancel> Cancel{this};
    Property<TBitBtn, TModalResult, &TBitBtn::modalResult, &TBitBtn::setModalResult> ModalResult{
        this};

    // Shows pressed: the pointer holds it down, or Space does.
    bool pressed() const { return pressed_; }

protected:
    void paint(platform::Surface& surface) override;
    void mouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void mouseMove(TShiftState shift, int x, int y) override;
    void mouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void pressCancelled() override;
    bool doubleClickIsPress() const override { return true; }
    void click() override;
    bool keyDown(platform::Key key, TShiftState shift) override;
    void keyUp(platform::Key key, TShiftState shift) override;
    bool dialogKey(platform::Key key) override;
    void focusChanged() override;
    // The glyph is enlarged by the whole factor only, the spacing scales.
    void changeScale(const Scale& scale) override;

private:
    void setPressed(bool pressed);
    void drawContent(platform::Surface& surface, const platform::Rect& face);

    TBitBtnKind kind_ = bkCustom;
    PicturePtr glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int spacing_ = 4;
    int margin_ = -1;
    struct DesignedLook {
        PicturePtr glyph;
        int spacing, margin;
    };
    std::optional<DesignedLook> designedLook_; // kept by the first changeScale
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
    bool pressed_ = false;
    bool tracking_ = false; // a left press on the button is in progress
    bool spaceDown_ = false;
};

} // namespace forms
