// The one edge every face of the layer is drawn with: bevels, buttons, scroll
// bars and the error box stack outlines of two colours into raised, sunken
// and etched edges.
#pragma once

#include "forms/Types.h"
#include "platform/Platform.h"

namespace forms {

// An outline just inside `r` (right and bottom exclusive): `lit` along the top
// and left, `shaded` along the bottom and right, which take the two corners
// they share with the lit edges.  Nothing when `r` is empty.
inline void drawOutline(platform::Surface& surface, const platform::Rect& r, TColor lit,
                        TColor shaded) {
    if (r.empty())
        return;
    surface.drawLine({r.left, r.top}, {r.right - 1, r.top}, lit);
    surface.drawLine({r.left, r.top}, {r.left, r.bottom - 1}, lit);
    surface.drawLine({r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, shaded);
    surface.drawLine({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, shaded);
}

} // namespace forms
