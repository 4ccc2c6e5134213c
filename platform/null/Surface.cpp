#include "platform/null/Surface.h"

#include <algorithm>
#include <cstdlib>

namespace platform::null {

Rect intersection(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

NullSurface::NullSurface(NullWindow& window, const Rect& area)
    : window_(window), area_(area), clip_(area) {}

void NullSurface::setClip(const Rect& clip) {
    clip_ = intersection(area_, clip);
}

void NullSurface::put(int x, int y, Colour colour) {
    if (!clip_.contains(x, y) || !window_.holds({x, y}))
        return;
    window_.pixels_[std::size_t(y) * std::size_t(window_.size_.width) + std::size_t(x)] =
        colour & 0xFFFFFFu;
}

void NullSurface::fill(const Rect& area, Colour colour) {
    const Rect r = intersection(area, clip_);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x)
            put(x, y, colour);
    }
}

void NullSurface::drawImage(const ImageView& image, Point at) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel =
                image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
            if ((pixel >> 24) != 0)
                put(at.x + x, at.y + y, pixel);
        }
    }
}

void NullSurface::drawImageKeyed(const ImageView& image, Point at, Colour key) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t pixel =
                image.pixels[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
            if ((pixel & 0xFFFFFFu) != (key & 0xFFFFFFu))
                put(at.x + x, at.y + y, pixel);
        }
    }
}

void NullSurface::drawLine(Point from, Point to, Colour colour) {
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    for (Point p = from;;) {
        put(p.x, p.y, colour);
        if (p == to)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

void NullSurface::drawText(Point at, std::string_view text, const Font& font, Colour colour) {
    window_.texts_.push_back({at, std::string(text), font, colour});
    const Size extent = window_.platform_.textExtent(text, font);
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
