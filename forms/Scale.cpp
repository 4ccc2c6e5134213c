/*
 * Works out the numbers a form's places, fonts and pictures are scaled by, and applies them.
 * screenScale() settles the font ratio first, then either measures the scaled font to get the
 * ratio for places or lets places follow the whole picture factor. Places and font heights go
 * through mulDiv(), pictures through enlarged(), whose results the Scale object keeps.
 */
#include "forms/Scale.h"

#include "forms/Placement.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace forms {

// The product is taken in 64 bits and rounded on its magnitude, so both signs round alike: -5 * 3
// / 2 gives (15 + 1) / 2 = 8, hence -8. The denominator must not be 0.
int mulDiv(int value, int numerator, int denominator) {
    const std::int64_t product = std::int64_t(value) * numerator;
    const std::int64_t half = std::abs(std::int64_t(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(std::int64_t(denominator));
    return int(negative ? -magnitude : magnitude);
}

int wholeFactor(int screen, int designed) {
    if (designed <= 0 || screen <= 0)
        return 1;
    // Adding designed - 1 rather than designed rounds a half down: for a design of 96, 144 gives
    // 383 / 192 = 1 and 145 gives 385 / 192 = 2.
    return std::max(1, (2 * screen + designed - 1) / (2 * designed));
}

Picture enlarged(const Picture& picture, int factor) {
    if (factor <= 1)
        return picture;
    Picture big;
    big.width = picture.width * factor;
    big.height = picture.height * factor;
    big.pixels.reserve(std::size_t(big.width) * std::size_t(big.height));
    std::vector<std::uint32_t> row(std::size_t(big.width));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x)
            std::fill_n(row.begin() + std::ptrdiff_t(x) * factor, factor, picture.at(x, y));
        for (int copy = 0; copy < factor; ++copy)
            big.pixels.insert(big.pixels.end(), row.begin(), row.end());
    }
    return big;
}

std::vector<platform::Rect> enlarged(const std::vector<platform::Rect>& rects, int factor) {
    std::vector<platform::Rect> big;
    big.reserve(rects.size());
    for (const platform::Rect& r : rects)
        big.push_back({r.left * factor, r.top * factor, r.right * factor, r.bottom * factor});
    return big;
}

std::shared_ptr<const Picture>
Scale::picture(const std::shared_ptr<const Picture>& original) const {
    if (!original || pictures <= 1)
        return original;
    // Refers to the map's own slot, empty on the first request for this original, so filling it
    // below keeps the copy for later callers.
    std::shared_ptr<const Picture>& copy = enlarged_[original.get()];
    if (!copy)
        copy = std::make_shared<const Picture>(enlarged(*original, pictures));
    return copy;
}

std::optional<Scale> screenScale(const platform::Platform& system, const FormDesign& design,
                                 std::optional<int> pixelsPerInch) {
    const int screen = pixelsPerInch.value_or(system.pixelsPerInch());
    if (screen <= 0 || design.pixelsPerInch <= 0 || screen == design.pixelsPerInch)
        return std::nullopt;
    Scale scale;
    scale.fontNumerator = screen;
    scale.fontDenominator = design.pixelsPerInch;
    scale.pictures = wholeFactor(screen, design.pixelsPerInch);
    if (design.textHeight > 0) {
        platform::Font font = design.font;
        // fontHeight() reads the font ratio, which must therefore be set before this.
        font.pixelHeight = scale.fontHeight(font.pixelHeight);
        scale.numerator = system.textExtent("0", font).height;
        scale.denominator = design.textHeight;
        return scale;
    }
    // The places follow the pictures here: a density so high that the
    // window would not fit its monitor takes the largest factor that fits.
    if (const std::optional<platform::Rect> area = placement::workAreaOf(system, design.outer))
        scale.pictures = placement::fittingFactor({design.outer.width(), design.outer.height()},
                                                  *area, scale.pictures);
    // Taken after the fitting, so that places and pictures share the reduced factor; the
    // denominator stays 1.
    scale.numerator = scale.pictures;
    return scale;
}

} // namespace forms
