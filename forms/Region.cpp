#include "forms/Region.h"

#include <algorithm>
#include <limits>
#include <string>

namespace forms {
namespace {

constexpr std::size_t HeaderSize = 32;
constexpr std::size_t RectSize = 16;
constexpr std::int32_t TypeRectangles = 1;
// The stored rectangles that cross a band, summed over the bands: the die's
// shape costs 136, and a shape costing more than this is not one any window
// of ours has (4096 rows of 1024 runs each, say).  Banding stays linear in
// it, and so fast and small whatever the stored data claims.
constexpr std::size_t MaxBandingCost = std::size_t(1) << 22;

std::int32_t readInt(std::span<const std::uint8_t> bytes, std::size_t at) {
    const auto u = std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                   std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    return static_cast<std::int32_t>(u);
}

void writeInt(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

void writeRect(std::vector<std::uint8_t>& out, const Rect& r) {
    writeInt(out, r.left);
    writeInt(out, r.top);
    writeInt(out, r.right);
    writeInt(out, r.bottom);
}

struct Run {
    int left;
    int right;
    friend bool operator==(const Run&, const Run&) = default;
};

std::optional<std::vector<Rect>> band(std::span<const Rect> rects, std::size_t budget);

} // namespace

std::optional<std::vector<Rect>> decodeMask(std::span<const std::uint8_t> stored) {
    if (stored.size() < 4)
        throw MaskError("the stored window shape ends before its byte count");
    const std::int32_t count = readInt(stored, 0);
    if (count < 0)
        throw MaskError("the stored window shape has a negative byte count (" +
                        std::to_string(count) + ")");
    if (std::size_t(count) > stored.size() - 4)
        throw MaskError("the stored window shape announces " + std::to_string(count) +
                        " bytes but holds " + std::to_string(stored.size() - 4));
    if (count == 0)
        return std::nullopt;

    const auto data = stored.subspan(4, std::size_t(count));
    if (data.size() < HeaderSize || readInt(data, 0) != std::int32_t(HeaderSize) ||
        readInt(data, 4) != TypeRectangles)
        return std::nullopt;
    const std::int32_t rectCount = readInt(data, 8);
    if (rectCount < 0 || std::size_t(rectCount) > (data.size() - HeaderSize) / RectSize)
        return std::nullopt;

    std::vector<Rect> rects;
    rects.reserve(std::size_t(rectCount));
    for (std::size_t i = 0; i < std::size_t(rectCount); ++i) {
        const std::size_t at = HeaderSize + i * RectSize;
        const Rect r{readInt(data, at), readInt(data, at + 4), readInt(data, at + 8),
                     readInt(data, at + 12)};
        if (!r.empty())
            rects.push_back(r);
    }
    return band(rects, MaxBandingCost);
}

namespace {

// A sweep from top to bottom: the band between two neighbouring edges is
// covered by the rectangles that have begun and not yet ended, kept sorted
// by left edge, so each band costs the rectangles that cross it and no more.
// That cost, summed over the bands, bounds both the time and the number of
// rectangles made; past `budget` the sweep gives up.
std::optional<std::vector<Rect>> band(std::span<const Rect> rects, std::size_t budget) {
    std::vector<Rect> pending;
    std::vector<int> edges;
    for (const Rect& r : rects) {
        if (r.empty())
            continue;
        pending.push_back(r);
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const auto byLeft = [](const Rect& a, const Rect& b) {
        return a.left < b.left;
    };
    std::sort(pending.begin(), pending.end(), [&](const Rect& a, const Rect& b) {
        return a.top != b.top ? a.top < b.top : byLeft(a, b);
    });

    std::vector<Rect> out;
    std::vector<Rect> active; // sorted by left
    std::vector<Run> previous;
    int previousBottom = std::numeric_limits<int>::min();
    std::size_t previousStart = 0;
    std::size_t next = 0;
    for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e];
        const int bottom = edges[e + 1];
        std::erase_if(active, [top](const Rect& r) { return r.bottom <= top; });
        const std::size_t begun = active.size();
        while (next < pending.size() && pending[next].top == top)
            active.push_back(pending[next++]);
        if (active.size() > budget)
            return std::nullopt;
        budget -= active.size();
        std::inplace_merge(active.begin(), active.begin() + std::ptrdiff_t(begun), active.end(),
                           byLeft);
        // Every active rectangle spans the whole band: none begins or ends
        // between two neighbouring edges.
        std::vector<Run> merged;
        for (const Rect& r : active)
            if (!merged.empty() && r.left <= merged.back().right)
                merged.back().right = std::max(merged.back().right, r.right);
            else
                merged.push_back({r.left, r.right});
        if (merged.empty()) {
            previous.clear();
            continue;
        }
        if (top == previousBottom && merged == previous) {
            for (std::size_t i = previousStart; i < out.size(); ++i)
                out[i].bottom = bottom;
        } else {
            previousStart = out.size();
            for (const Run& run : merged)
                out.push_back({run.left, top, run.right, bottom});
            previous = std::move(merged);
        }
        previousBottom = bottom;
    }
    return out;
}

} // namespace

std::vector<Rect> bandRects(std::span<const Rect> rects) {
    return *band(rects, std::numeric_limits<std::size_t>::max());
}

std::vector<std::uint8_t> encodeMask(std::span<const Rect> banded) {
    std::vector<std::uint8_t> out;
    Rect bound = banded.empty() ? Rect{} : banded.front();
    for (const Rect& r : banded) {
        bound.left = std::min(bound.left, r.left);
        bound.top = std::min(bound.top, r.top);
        bound.right = std::max(bound.right, r.right);
        bound.bottom = std::max(bound.bottom, r.bottom);
    }
    const std::size_t rectBytes = banded.size() * RectSize;
    out.reserve(4 + HeaderSize + rectBytes);
    writeInt(out, std::int64_t(HeaderSize + rectBytes));
    writeInt(out, HeaderSize);
    writeInt(out, TypeRectangles);
    writeInt(out, std::int64_t(banded.size()));
    writeInt(out, std::int64_t(rectBytes));
    writeRect(out, bound);
    for (const Rect& r : banded)
        writeRect(out, r);
    return out;
}

bool regionContains(std::span<const Rect> region, int x, int y) {
    return std::any_of(region.begin(), region.end(),
                       [&](const Rect& r) { return r.contains(x, y); });
}

} // namespace forms
