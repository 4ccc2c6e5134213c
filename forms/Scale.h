// Scaling a form made at one screen density to the screen's own.
//
// Layouts give places and sizes in the pixels of the density they were made
// at (their PixelsPerInch, 96).  On a screen of another density the form
// fits itself once, as its layout has loaded: font heights by the ratio of
// the densities; places and sizes by the ratio of its font's new text
// height to the designed one (TextHeight), or, for a form whose layout
// gives no text height (a skin of pictures), by the whole factor nearest
// the ratio of the densities; pictures, and the window shape that follows
// them, by that whole factor only, each pixel becoming a square block, so
// that they stay crisp and the shape keeps matching the picture pixel for
// pixel.  At the designed density nothing changes.  A form whose places
// follow the whole factor takes the largest one at which it still fits its
// monitor's work area, so that a very high density leaves it on the screen;
// one whose places follow its text is cut down to the work area (TForm),
// its scroll bars showing the rest.
#pragma once

#include "forms/Picture.h"
#include "platform/Platform.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace forms {

// value * numerator / denominator, rounded to the nearest whole number,
// halves away from zero.
int mulDiv(int value, int numerator, int denominator);

// The whole factor nearest `screen` / `designed`, halves rounded down, and
// at least 1: 1 up to 144 pixels per inch for a 96 design, 2 above it and up
// to 240, and so on.
int wholeFactor(int screen, int designed);

// Every pixel of `picture` as a factor x factor block.
Picture enlarged(const Picture& picture, int factor);

// Every rectangle's edges multiplied by the factor: a y-x banded list stays
// one.
std::vector<platform::Rect> enlarged(const std::vector<platform::Rect>& rects, int factor);

struct Scale {
    int numerator = 1; // places and sizes
    int denominator = 1;
    int fontNumerator = 1; // font heights
    int fontDenominator = 1;
    int pictures = 1; // the whole factor for pictures and the shape

    int place(int value) const { return mulDiv(value, numerator, denominator); }
    // The size of what runs from `from` for `size`, scaled by its edges so
    // that neighbours that touched still touch.
    int size(int from, int size) const { return place(from + size) - place(from); }
    int fontHeight(int height) const { return mulDiv(height, fontNumerator, fontDenominator); }

    // A picture enlarged by `pictures`; one copy for each picture however
    // many controls share it.
    std::shared_ptr<const Picture> picture(const std::shared_ptr<const Picture>& original) const;

private:
    mutable std::unordered_map<const Picture*, std::shared_ptr<const Picture>> enlarged_;
};

// What a form needs to fit `system`'s screen density.
struct FormDesign {
    int pixelsPerInch = 96; // the layout's
    int textHeight = 0;     // of its font at that density; 0: none given
    platform::Font font;    // the form's font as designed
    platform::Rect outer;   // its outer rectangle at its designed place
};

// The scale from `design` to a screen of `pixelsPerInch` (the desktop's
// density unless given: a window told that its monitor has another one gives
// that); no value at the designed density.
std::optional<Scale> screenScale(const platform::Platform& system, const FormDesign& design,
                                 std::optional<int> pixelsPerInch = std::nullopt);

} // namespace forms
