/*
 * Draws the bevel as pairs of one-pixel lines or as outlines, picking the two colours afresh on
 * each paint; the setters only store the new value and call Invalidate.
 */
#include "forms/Bevel.h"

#include "forms/Outline.h"

namespace forms {

void TBevel::setShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}

void TBevel::setStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

void TBevel::paint(platform::Surface& surface) {
    const TColor lit = style_ == bsRaised ? clBtnHighlight : clBtnShadow;
    const TColor shaded = style_ == bsRaised ? clBtnShadow : clBtnHighlight;
    const platform::Rect r = boundsRect();
    // Two lines side by side, the lit one first.
    const auto pair = [&](platform::Point from, platform::Point to, platform::Point step) {
        surface.drawLine(from, to, lit);
        surface.drawLine({from.x + step.x, from.y + step.y}, {to.x + step.x, to.y + step.y},
                         shaded);
    };
    switch (shape_) {
    case bsBox:
        drawOutline(surface, r, lit, shaded);
        return;
    case bsFrame:
        // The two outlines are offset by one pixel and stay inside the control: for a rectangle 0,
        // 0, 50, 30 the shaded one takes 1, 1, 50, 30 and the lit one 0, 0, 49, 29. The lit one is
        // drawn second and wins where they cross.
        drawOutline(surface, {r.left + 1, r.top + 1, r.right, r.bottom}, shaded, shaded);
        drawOutline(surface, {r.left, r.top, r.right - 1, r.bottom - 1}, lit, lit);
        return;
    case bsTopLine:
        pair({r.left, r.top}, {r.right - 1, r.top}, {0, 1});
        return;
    case bsBottomLine:
        // With bottom at 30 the lit line is row 28 and the shaded one row 29, the last inside.
        pair({r.left, r.bottom - 2}, {r.right - 1, r.bottom - 2}, {0, 1});
        return;
    case bsLeftLine:
        pair({r.left, r.top}, {r.left, r.bottom - 1}, {1, 0});
        return;
    case bsRightLine:
        pair({r.right - 2, r.top}, {r.right - 2, r.bottom - 1}, {1, 0});
        return;
    case bsSpacer:
        return;
    }
}

} // namespace forms
