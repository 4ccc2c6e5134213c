#include "platform/null/Surface.h"

#include "platform/Line.h"

#include <algorithm>
#include <stdexcept>

namespace platform::null {

NullSurface::NullSurface(NullWindow& window, const Rect& area)
    : window_(window), area_(area), clip_(area) {}

void NullSurface::setClip(const Rect& clip) {
    clip_ = area_.intersection(clip);
}

void NullSurface::put(int x, int y, Colour colour) {
    if (window_.platform_.rasterizing() && clip_.contains(x, y) && window_.holds({x, y}))
        window_.pixels_[std::size_t(y) * std::size_t(window_.size_.width) + std::size_t(x)] =
            colour & 0xFFFFFFu;
}

// Row by row through the part of the client area `r` (inside the clip) that
// the shape holds: `pixel(x, y, row)` paints the pixel of column x in `row`.
// The rows are taken out first so that the inner loop touches nothing else;
// this surface paints a hundred thousand rolls in the load test.
template <class Paint> void NullSurface::forEachPixel(const Rect& r, Paint pixel) {
    const std::size_t width = std::size_t(window_.size_.width);
    Colour* const pixels = window_.pixels_.data();
    const std::uint8_t* const shape = window_.shape_ ? window_.inShape_.data() : nullptr;
    for (int y = r.top; y < r.bottom; ++y) {
        Colour* const row = pixels + std::size_t(y) * width;
        const std::uint8_t* const held = shape ? shape + std::size_t(y) * width : nullptr;
        for (int x = r.left; x < r.right; ++x)
            if (!held || held[x])
                pixel(x, y, row);
    }
}

void NullSurface::fill(const Rect& area, Colour colour) {
    if (!window_.platform_.rasterizing())
        return;
    forEachPixel(area.intersection(clip_),
                 [colour](int x, int, Colour* row) { row[x] = colour & 0xFFFFFFu; });
}

// Only the part of the picture inside the clip is looked at.  A picture of
// another platform (or of one that has ended) is a fault of the caller's:
// the window system would not know it.
void NullSurface::drawImage(const Image& image, Point at) {
    if (image.owner() != &window_.platform_)
        throw std::logic_error("null platform: drawing a picture this platform did not make");
    const auto& picture = static_cast<const NullImage&>(image);
    window_.lastPaintImages_.push_back({&image, at});
    if (!window_.platform_.rasterizing())
        return;
    const Size size = picture.size();
    const Rect r = Rect{at.x, at.y, at.x + size.width, at.y + size.height}.intersection(clip_);
    forEachPixel(r, [&](int x, int y, Colour* row) {
        const std::uint32_t pixel = picture.at(x - at.x, y - at.y);
        if (picture.drawn(pixel))
            row[x] = pixel & 0xFFFFFFu;
    });
}

void NullSurface::drawLine(Point from, Point to, Colour colour) {
    rasterizeLine(from, to, [&](int x, int y) { put(x, y, colour); });
}

void NullSurface::drawText(Point at, std::string_view text, const Font& font, Colour colour) {
    window_.texts_.push_back({at, std::string(text), font, colour});
    const Size extent = NullPlatform::extent(text, font);
    fill({at.x, at.y, at.x + extent.width, at.y + extent.height}, colour);
}

// Every other pixel of the outline, starting at the upper-left corner.
void NullSurface::drawFocusRect(const Rect& rect) {
    if (rect.empty())
        return;
    const auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0)
            put(x, y, 0x000000);
    };
    for (int x = rect.left; x < rect.right; ++x) {
        dot(x, rect.top);
        dot(x, rect.bottom - 1);
    }
    for (int y = rect.top; y < rect.bottom; ++y) {
        dot(rect.left, y);
        dot(rect.right - 1, y);
    }
}

} // namespace platform::null
