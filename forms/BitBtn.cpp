#include "forms/BitBtn.h"

#include "forms/Application.h"
#include "forms/Outline.h"
#include "forms/Resources.h"
#include "forms/Scale.h"

#include <algorithm>

namespace forms {

namespace {

constexpr unsigned ShiftKeys = ssShift | ssCtrl | ssAlt;

platform::Rect inset(const platform::Rect& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The OK button's check marks, enabled and disabled side by side.
TBitBtn::PicturePtr okGlyph() {
    // Loaded on the first call, so a failure surfaces from setKind() and not at program start; a
    // throw leaves the static unset, and the next call tries again.
    static const TBitBtn::PicturePtr glyph =
        std::make_shared<const Picture>(resourcePicture("bbok.png"));
    return glyph;
}

} // namespace

TBitBtn::TBitBtn(TComponent* Owner) : TWinControl(Owner) {
    setAccessibleRole(arPushButton);
}

void TBitBtn::setKind(TBitBtnKind kind) {
    if (kind == kind_)
        return;
    kind_ = kind;
    // Going back to bkCustom keeps the caption, glyph and result that bkOK has set.
    if (kind == bkCustom)
        return;
    setDefault(true);
    cancel_ = false;
    // Properties arrive in layout order: a Caption set above Kind survives here, and one set below
    // it replaces "OK" afterwards.
    if (!loading() || caption().empty())
        setCaption("OK");
    modalResult_ = mrOk;
    setGlyph(okGlyph());
    setNumGlyphs(2);
}

void TBitBtn::setGlyph(PicturePtr glyph) {
    glyph_ = std::move(glyph);
    Invalidate();
}

void TBitBtn::setNumGlyphs(int count) {
    // Kept at 1 or more because drawContent() divides the glyph's width by it.
    numGlyphs_ = std::max(1, count);
    Invalidate();
}

void TBitBtn::setLayout(TButtonLayout layout) {
    layout_ = layout;
    Invalidate();
}

void TBitBtn::setSpacing(int spacing) {
    spacing_ = spacing;
    Invalidate();
}

void TBitBtn::setMargin(int margin) {
    margin_ = margin;
    Invalidate();
}

void TBitBtn::setDefault(bool isDefault) {
    default_ = isDefault;
    Invalidate();
}

void TBitBtn::setPressed(bool pressed) {
    // mouseMove() calls this on every tracked move, so an unchanged state must not cause a
    // repaint.
    if (pressed == pressed_)
        return;
    pressed_ = pressed;
    Invalidate();
}

// --- input ------------------------------------------------------------------

void TBitBtn::mouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (CanFocus())
            SetFocus();
        tracking_ = true;
        setPressed(true);
    }
    // Comes last because it runs OnMouseDown, which may destroy this button; no member is touched
    // after it.
    TWinControl::mouseDown(button, shift, x, y);
}

void TBitBtn::mouseMove(TShiftState shift, int x, int y) {
    // The coordinates count from the button's own corner, and the far edges are outside: with a
    // width of 75, x = 74 is in and 75 is out. While Space holds the button, the pointer's place
    // makes no difference.
    if (tracking_)
        setPressed(spaceDown_ || (x >= 0 && y >= 0 && x < width() && y < height()));
    TWinControl::mouseMove(shift, x, y);
}

void TBitBtn::mouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && tracking_) {
        tracking_ = false;
        setPressed(spaceDown_);
    }
    TWinControl::mouseUp(button, shift, x, y);
}

// Ends the mouse hold without a click; later moves no longer change the look, as tracking_ is off.
void TBitBtn::pressCancelled() {
    tracking_ = false;
    setPressed(spaceDown_);
}

bool TBitBtn::keyDown(platform::Key key, TShiftState shift) {
    if (key == platform::Key::Space) {
        // A repeated key press sets the same state again; the click waits for keyUp().
        spaceDown_ = true;
        setPressed(true);
        return true;
    }
    if (key == platform::Key::Enter && (shift & ShiftKeys) == 0) {
        click();
        return true;
    }
    return false;
}

void TBitBtn::keyUp(platform::Key key, TShiftState) {
    // A release counts only if its press was taken here and focusChanged() has not ended the hold
    // since.
    if (key != platform::Key::Space || !spaceDown_)
        return;
    // Cleared before click(), whose handler may move the focus or destroy the button.
    spaceDown_ = false;
    setPressed(tracking_);
    click();
}

bool TBitBtn::dialogKey(platform::Key key) {
    if ((key == platform::Key::Enter && default_) || (key == platform::Key::Escape && cancel_)) {
        click();
        return true;
    }
    return false;
}

// Space held while the focus goes elsewhere clicks nothing.
void TBitBtn::focusChanged() {
    if (!Focused() && spaceDown_) {
        spaceDown_ = false;
        setPressed(tracking_);
    }
    Invalidate();
}

void TBitBtn::changeScale(const Scale& scale) {
    TWinControl::changeScale(scale);
    // Recorded once, so each later scale starts from the design and rounding does not build up
    // from one scale to the next.
    if (!designedLook_)
        designedLook_ = DesignedLook{glyph_, spacing_, margin_};
    setGlyph(scale.picture(designedLook_->glyph));
    setSpacing(scale.place(designedLook_->spacing));
    // Only a positive margin scales: 0 stays at the edge, and -1 must stay negative to mean
    // centred.
    setMargin(designedLook_->margin > 0 ? scale.place(designedLook_->margin)
                                        : designedLook_->margin);
}

void TBitBtn::click() {
    // Set before OnClick runs, so the handler can still change the form's result.
    if (parent() != nullptr)
        parent()->ModalResult = modalResult_;
    TWinControl::click();
}

// --- drawing ----------------------------------------------------------------

void TBitBtn::paint(platform::Surface& surface) {
    platform::Rect face = boundsRect();
    if (default_ || Focused()) {
        drawOutline(surface, face, clWindowFrame, clWindowFrame);
        // The frame takes one pixel on each side, and the edges and the glyph's clip then keep
        // within the smaller face.
        face = inset(face, 1);
    }
    surface.fill(face, clBtnFace);
    if (pressed_) {
        drawOutline(surface, face, clBtnShadow, clBtnShadow);
    } else {
        drawOutline(surface, face, clBtnHighlight, clWindowFrame);
        drawOutline(surface, inset(face, 1), clBtnHighlight, clBtnShadow);
    }
    drawContent(surface, face);
    if (Focused())
        surface.drawFocusRect(inset(boundsRect(), 4));
}

void TBitBtn::drawContent(platform::Surface& surface, const platform::Rect& face) {
    const platform::Rect bounds = boundsRect();
    const platform::Font captionFont = font()->platformFont();
    const std::string text = caption();
    const bool hasGlyph = glyph_ && !glyph_->empty();
    // A strip 36 wide with 2 images gives a cell 18 wide; an empty picture counts as none and
    // takes no room.
    const platform::Size glyphSize =
        hasGlyph ? platform::Size{glyph_->width / numGlyphs_, glyph_->height} : platform::Size{};
    const platform::Size textSize =
        text.empty() ? platform::Size{} : Application->platform().textExtent(text, captionFont);
    const int gap = hasGlyph && !text.empty() ? spacing_ : 0;

    // Along the layout's axis the pair starts at Margin from the glyph's side,
    // or is centred; across it each part is centred by itself.
    const bool across = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    const int length =
        across ? glyphSize.width + gap + textSize.width : glyphSize.height + gap + textSize.height;
    const int room = across ? bounds.width() : bounds.height();
    const int origin = across ? bounds.left : bounds.top;
    const bool glyphFirst = layout_ == blGlyphLeft || layout_ == blGlyphTop;
    // With a width of 75, a glyph of 18, a gap of 4 and a text of 14, length is 36 and start is 19
    // from the left; the glyph goes at 19 and the text at 19 + 36 - 14 = 41.
    int start = origin + (room - length) / 2;
    // For blGlyphRight with the same sizes and a margin of 6, start is 75 - 6 - 36 = 33 and the
    // glyph goes at 51, ending 6 short of the right edge.
    if (margin_ >= 0)
        start = glyphFirst ? origin + margin_ : origin + room - margin_ - length;
    const int glyphAt =
        glyphFirst ? start : start + length - (across ? glyphSize.width : glyphSize.height);
    const int textAt =
        glyphFirst ? start + length - (across ? textSize.width : textSize.height) : start;
    const int shift = pressed_ ? 1 : 0;
    const auto place = [&](int along, platform::Size size) {
        return across ? platform::Point{along + shift,
                                        bounds.top + (bounds.height() - size.height) / 2 + shift}
                      : platform::Point{bounds.left + (bounds.width() - size.width) / 2 + shift,
                                        along + shift};
    };

    if (hasGlyph) {
        const int index = !enabled() && numGlyphs_ > 1 ? 1 : 0;
        const platform::Point at = place(glyphAt, glyphSize);
        const platform::Rect cell{at.x, at.y, at.x + glyphSize.width, at.y + glyphSize.height};
        // The whole strip is drawn, moved left by index cells; the clip hides the neighbouring
        // images and keeps a large glyph off the frame.
        surface.setClip(cell.intersection(face));
        surface.drawImage(glyph_->image(Application->platform(), glyph_->keyColour() & 0xFFFFFFu),
                          {at.x - index * glyphSize.width, at.y});
        surface.setClip(bounds);
    }
    if (!text.empty()) {
        const platform::Point at = place(textAt, textSize);
        if (enabled()) {
            surface.drawText(at, text, captionFont, font()->color());
        } else {
            // The light copy goes first, one pixel right and down, so that the dark text lies over
            // it and looks engraved.
            surface.drawText({at.x + 1, at.y + 1}, text, captionFont, clBtnHighlight);
            surface.drawText(at, text, captionFont, clBtnShadow);
        }
    }
}

} // namespace forms
