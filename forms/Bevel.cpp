#include "forms/Bevel.h"

namespace forms {

namespace {

// An outline of `r` (right and bottom exclusive): `lit` along the top and
// left, `shaded` along the bottom and right.
void outline(platform::Surface& surface, const platform::Rect& r, TColor lit, TColor shaded) {
    if (r.empty())
        return;
    surface.drawLine({r.left, r.top}, {r.right - 1, r.top}, lit);
    surface.drawLine({r.left, r.top}, {r.left, r.bottom - 1}, lit);
    surface.drawLine({r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, shaded);
    surface.drawLine({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, shaded);
}

} // namespace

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
        outline(surface, r, lit, shaded);
        return;
    case bsFrame:
        outline(surface, {r.left + 1, r.top + 1, r.right, r.bottom}, shaded, shaded);
        outline(surface, {r.left, r.top, r.right - 1, r.bottom - 1}, lit, lit);
        return;
    case bsTopLine:
        pair({r.left, r.top}, {r.right - 1, r.top}, {0, 1});
        return;
    case bsBottomLine:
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
