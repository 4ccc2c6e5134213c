// The pixels of a straight line, for the backends that draw lines into
// pixels of their own: Bresenham's, both ends included, from `from` to
// `to`.  Each pixel is handed to `plot(x, y)` in that order; the caller
// clips.
#pragma once

#include "platform/Platform.h"

#include <cstdlib>

namespace platform {

template <class Plot> void rasterizeLine(Point from, Point to, Plot plot) {
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    for (Point p = from;;) {
        plot(p.x, p.y);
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

} // namespace platform
