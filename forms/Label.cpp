/*
 * Works out which text a caption shows, measures it and draws it. Measuring and painting both take
 * their text from shown(), so the size fits what is drawn. Changes to caption, font or settings
 * lead to adjustBounds(), which calls settleBounds() at once or defers it.
 */
#include "forms/Label.h"

#include "forms/Application.h"
#include "forms/Form.h"

namespace forms {

namespace {

// The length of the UTF-8 sequence that starts at text[at].
std::size_t characterLength(std::string_view text, std::size_t at) {
    // Counts the lead byte, then continuation bytes (10xxxxxx) up to the end of the text: "č" is
    // C4 8D, so 2.
    std::size_t length = 1;
    while (at + length < text.size() &&
           (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

} // namespace

TLabel::TLabel(TComponent* Owner) : TGraphicControl(Owner) {
    setAccessibleRole(arLabel);
}

std::string TLabel::shownCaption() const {
    return showAccelChar_ ? TControl::shownCaption() : caption();
}

void TLabel::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    adjustBounds();
}

void TLabel::setShowAccelChar(bool show) {
    showAccelChar_ = show;
    adjustBounds();
    Invalidate();
}

void TLabel::textChanged() {
    adjustBounds();
    Invalidate();
}

void TLabel::fontChanged() {
    adjustBounds();
    Invalidate();
}

void TLabel::loaded() {
    // Makes up for the changes that adjustBounds() ignored while loading.
    adjustBounds();
}

TLabel::Shown TLabel::shown() const {
    const std::string text = caption();
    if (!showAccelChar_)
        return {text};
    Shown result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A trailing '&' has nothing to mark and stays as text. "A&&B &Cd" becomes "A&B Cd" with
        // accel 4 and accelLength 1.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // Only the first accelerator is recorded; later marks are still dropped from the text.
            if (text[i] != '&' && result.accelLength == 0) {
                result.accel = result.text.size();
                result.accelLength = characterLength(text, i);
            }
        }
        result.text += text[i];
    }
    return result;
}

// On a form not shown, measured when first needed (Controls.h,
// deferBounds()); on a form on the screen, at once.
void TLabel::adjustBounds() {
    if (!autoSize_ || loading())
        return;
    if (parent() != nullptr && parent()->visible())
        settleBounds();
    else
        deferBounds();
}

// An empty caption keeps the height of a line.
void TLabel::settleBounds() {
    // Tested again because AutoSize may have been turned off since the call was deferred.
    if (!autoSize_)
        return;
    const std::string text = shown().text;
    const platform::Size size =
        Application->platform().textExtent(text.empty() ? " " : text, font()->platformFont());
    setBounds(left(), top(), text.empty() ? 0 : size.width, size.height);
}

void TLabel::drawText(platform::Surface& surface, const Shown& text, platform::Point at,
                      TColor colour) {
    const platform::Font plain = font()->platformFont();
    if (text.accelLength == 0) {
        surface.drawText(at, text.text, plain, colour);
        return;
    }
    // Before, the accelerator underlined, after: each piece where the text
    // before it ends.
    const std::string_view all = text.text;
    const std::string_view before = all.substr(0, text.accel);
    const std::string_view accel = all.substr(text.accel, text.accelLength);
    const std::string_view after = all.substr(text.accel + text.accelLength);
    platform::Font underlined = plain;
    underlined.underline = true;
    const platform::Platform& system = Application->platform();
    if (!before.empty())
        surface.drawText(at, before, plain, colour);
    // Offsets add up plain-font widths: from x 10, with 20 pixels before and an accelerator 7
    // wide, the pieces start at 10, 30 and 37.
    const int accelX = at.x + system.textExtent(before, plain).width;
    surface.drawText({accelX, at.y}, accel, underlined, colour);
    if (!after.empty())
        surface.drawText({accelX + system.textExtent(accel, plain).width, at.y}, after, plain,
                         colour);
}

void TLabel::paint(platform::Surface& surface) {
    // Filled even for an empty caption, so that earlier text is wiped.
    surface.fill(boundsRect(), parent()->color());
    const Shown text = shown();
    if (text.text.empty())
        return;
    if (enabled()) {
        drawText(surface, text, {left(), top()}, font()->color());
        return;
    }
    // The highlight goes first, one pixel down and right, so that the shadow-coloured text lies
    // over it.
    drawText(surface, text, {left() + 1, top() + 1}, clBtnHighlight);
    drawText(surface, text, {left(), top()}, clBtnShadow);
}

} // namespace forms
