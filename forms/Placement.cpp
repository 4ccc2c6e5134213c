/*
 * Finds which monitor a window belongs to and works out the corner or size that fits it there. The
 * functions hold no state and move nothing themselves: they hand back an index, corner, factor or
 * size for the caller to apply. monitorOf() is the base: keptOnAreas() and workAreaOf() use it to
 * choose a work area, and followed() uses it to compare two monitors. Horizontal and vertical
 * edges are worked out independently of each other.
 */
#include "forms/Placement.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace forms::placement {

namespace {

long area(const platform::Rect& r) {
    // Two negative sides would multiply to a positive area, hence the empty test. The cast makes
    // the product a long before it is formed.
    return r.empty() ? 0 : long(r.width()) * r.height();
}

// How far `r` lies from `m`, squared: 0 when they touch or overlap.
long distance(const platform::Rect& r, const platform::Rect& m) {
    // At most one of the two gaps on an axis is positive. A window 30 to the right of the monitor
    // and 40 below it gives 900 + 1600 = 2500; the order is the same without a root.
    const long dx = std::max({0, m.left - r.right, r.left - m.right});
    const long dy = std::max({0, m.top - r.bottom, r.top - m.bottom});
    return dx * dx + dy * dy;
}

// One edge: kept when it fits, else moved the least, else to the start.
int kept(int start, int length, int areaStart, int areaEnd) {
    // Also guards the clamp below, whose upper bound must not fall under its lower one. In an area
    // 0 to 100, a length of 30 starting at 90 goes to 70.
    if (length > areaEnd - areaStart)
        return areaStart;
    return std::clamp(start, areaStart, areaEnd - length);
}

} // namespace

std::optional<std::size_t> monitorOf(std::span<const platform::Rect> monitors,
                                     const platform::Rect& r) {
    std::optional<std::size_t> best;
    long bestArea = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const long common = area(monitors[i].intersection(r));
        const long away = common > 0 ? 0 : distance(r, monitors[i]);
        // The first overlap found shuts off the distance rule, since bestArea is no longer 0. Both
        // comparisons are strict, so the earlier monitor wins a tie.
        if (common > bestArea || (bestArea == 0 && common == 0 && away < bestDistance)) {
            best = i;
            bestArea = common;
            bestDistance = away;
        }
    }
    return best;
}

platform::Point centred(platform::Size size, const platform::Rect& over) {
    // A size larger than `over` starts before it: 130 on 100 gives -15.
    return {over.left + (over.width() - size.width) / 2,
            over.top + (over.height() - size.height) / 2};
}

platform::Point movedOnto(const platform::Rect& r, const platform::Rect& from,
                          const platform::Rect& to) {
    // Only the right and bottom are limited, so a window larger than `to` begins left of or above
    // it until keptOn() corrects that.
    return {std::min(to.left + r.left - from.left, to.right - r.width()),
            std::min(to.top + r.top - from.top, to.bottom - r.height())};
}

platform::Point keptOn(const platform::Rect& r, const platform::Rect& area) {
    return {kept(r.left, r.width(), area.left, area.right),
            kept(r.top, r.height(), area.top, area.bottom)};
}

int fittingFactor(platform::Size size, const platform::Rect& area, int wanted) {
    // A `wanted` of 0 or less counts as 1. A 300x200 window wanted at 4 in 1000x700 stops at 3, as
    // 1200 is too wide and 900 fits.
    int factor = std::max(wanted, 1);
    while (factor > 1 &&
           (size.width * factor > area.width() || size.height * factor > area.height()))
        --factor;
    return factor;
}

platform::Size fittedClient(platform::Size client, const platform::Edges& frame,
                            const platform::Rect& area) {
    // The inner max keeps the clamp's bounds in order for a negative client size. An area 700 wide
    // less a frame of 8 + 8 cuts a client of 800 to 684 and leaves one of 500 alone.
    return {std::clamp(area.width() - frame.left - frame.right, 0, std::max(client.width, 0)),
            std::clamp(area.height() - frame.top - frame.bottom, 0, std::max(client.height, 0))};
}

// The work areas stand for their monitors here: one question to the
// window system fewer, and the same answer but for a window on a panel.
std::optional<platform::Rect> workAreaOf(const platform::Platform& system,
                                         const platform::Rect& r) {
    const std::vector<platform::Rect> areas = system.workAreas();
    const std::optional<std::size_t> monitor = monitorOf(areas, r);
    if (!monitor)
        return std::nullopt;
    return areas[*monitor];
}

platform::Point keptOnAreas(const platform::Rect& r, std::span<const platform::Rect> workAreas) {
    const std::optional<std::size_t> monitor = monitorOf(workAreas, r);
    return monitor ? keptOn(r, workAreas[*monitor]) : platform::Point{r.left, r.top};
}

platform::Point keptOnScreen(const platform::Platform& system, const platform::Rect& r) {
    return keptOnAreas(r, system.workAreas());
}

platform::Point firstPlace(const platform::Rect& designed, bool centre,
                           std::span<const platform::Rect> monitors,
                           std::span<const platform::Rect> workAreas) {
    platform::Rect r = designed;
    if (centre && !monitors.empty()) {
        const platform::Point at = centred({r.width(), r.height()}, monitors.front());
        // The whole rectangle is built before it is assigned, so width() and height() still read
        // the old `r`.
        r = {at.x, at.y, at.x + r.width(), at.y + r.height()};
    }
    return keptOnAreas(r, workAreas);
}

std::optional<platform::Point> followed(const platform::Rect& r,
                                        const std::optional<platform::Rect>& anchor,
                                        std::span<const platform::Rect> monitors) {
    // With two monitors or more, the fallback index 0 below is valid.
    if (monitors.size() < 2)
        return std::nullopt;
    const std::size_t target = anchor ? monitorOf(monitors, *anchor).value_or(0) : 0;
    const std::size_t current = monitorOf(monitors, r).value_or(0);
    // Compares rectangles, not indexes: two monitors showing the same part of the desktop count as
    // one, and the form stays.
    if (monitors[current] == monitors[target])
        return std::nullopt;
    return movedOnto(r, monitors[current], monitors[target]);
}

} // namespace forms::placement
