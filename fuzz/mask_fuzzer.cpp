// Fuzzes the stored-shape decoder decodeMask() (forms/Region.h).
//
// An input is a damaged stream (MaskError) exactly when it is shorter than
// its byte count or the count is negative; it gives no shape exactly when the
// count is 0, the region data is unusable or banding it would cost more than
// the decoder allows (the rectangles crossing each band, summed over the
// bands, counted here on their own).  A shape that is made is the
// canonical y-x banded form of the stored rectangles: non-empty rectangles,
// bands sorted top to bottom that neither overlap nor repeat their
// neighbour's runs, runs sorted left to right that neither overlap nor touch.
// It covers the same pixels as the stored rectangles (probed at their
// corners and just outside them), lies inside their bounding box, and so
// inside the header's bounding box whenever the stored rectangles do.  It is
// a fixed point of bandRects() and survives encodeMask() and decodeMask().
#include "Check.h"
#include "forms/Region.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using forms::Rect;
using fuzz::check;

constexpr std::size_t MaxBandingCost = std::size_t(1) << 22;

std::int32_t readInt(const std::uint8_t* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
}

Rect readRect(const std::uint8_t* p) {
    return {readInt(p), readInt(p + 4), readInt(p + 8), readInt(p + 12)};
}

bool inside(const Rect& r, const Rect& bound) {
    return r.left >= bound.left && r.top >= bound.top && r.right <= bound.right &&
           r.bottom <= bound.bottom;
}

void checkBanded(const std::vector<Rect>& shape) {
    std::size_t bandStart = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const Rect& r = shape[i];
        check(!r.empty(), "decoded rectangles are not empty");
        if (i == 0)
            continue;
        const Rect& before = shape[i - 1];
        if (r.top == before.top) {
            check(r.bottom == before.bottom, "a band's rectangles share top and bottom");
            check(r.left > before.right, "runs of a band neither overlap nor touch");
            continue;
        }
        check(r.top >= before.bottom, "bands follow one another without overlap");
        if (r.top == before.bottom) {
            // The band that ends here must differ from the one starting here.
            std::size_t end = i + 1;
            while (end < shape.size() && shape[end].top == r.top)
                ++end;
            bool same = end - i == i - bandStart;
            for (std::size_t k = 0; same && k < end - i; ++k)
                same = shape[i + k].left == shape[bandStart + k].left &&
                       shape[i + k].right == shape[bandStart + k].right;
            check(!same, "neighbouring bands have different runs");
        }
        bandStart = i;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stored(data, size);
    const bool damaged = size < 4 || readInt(data) < 0 || std::size_t(readInt(data)) > size - 4;

    std::optional<std::vector<Rect>> shape;
    try {
        shape = forms::decodeMask(stored);
    } catch (const forms::MaskError&) {
        check(damaged, "only a stream shorter than its count or a negative count is damaged");
        return 0;
    }
    check(!damaged, "a damaged stream is an error");

    const std::size_t count = std::size_t(readInt(data));
    const std::uint8_t* region = data + 4;
    const bool usable = count >= 32 && readInt(region) == 32 && readInt(region + 4) == 1 &&
                        readInt(region + 8) >= 0 &&
                        std::size_t(readInt(region + 8)) <= (count - 32) / 16;
    if (!usable) {
        check(!shape, "unusable region data makes no shape");
        return 0;
    }

    std::vector<Rect> rects;
    for (std::int32_t i = 0; i < readInt(region + 8); ++i) {
        const Rect r = readRect(region + 32 + std::size_t(i) * 16);
        if (!r.empty())
            rects.push_back(r);
    }
    std::vector<int> edges;
    for (const Rect& r : rects) {
        edges.push_back(r.top);
        edges.push_back(r.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::size_t cost = 0;
    for (const Rect& r : rects)
        cost += std::size_t(std::lower_bound(edges.begin(), edges.end(), r.bottom) -
                            std::lower_bound(edges.begin(), edges.end(), r.top));
    if (!shape) {
        check(cost > MaxBandingCost, "usable region data makes a shape unless too costly");
        return 0;
    }
    check(cost <= MaxBandingCost, "region data too costly to band makes no shape");
    checkBanded(*shape);
    check(rects.empty() == shape->empty(), "a shape is empty exactly when every rectangle is");

    if (!rects.empty()) {
        Rect box = rects.front();
        for (const Rect& r : rects)
            box = {std::min(box.left, r.left), std::min(box.top, r.top),
                   std::max(box.right, r.right), std::max(box.bottom, r.bottom)};
        Rect shapeBox = shape->front();
        for (const Rect& r : *shape) {
            check(inside(r, box), "decoded rectangles lie inside the stored rectangles' bounds");
            shapeBox = {std::min(shapeBox.left, r.left), std::min(shapeBox.top, r.top),
                        std::max(shapeBox.right, r.right), std::max(shapeBox.bottom, r.bottom)};
        }
        check(shapeBox == box, "the shape reaches every edge of the stored rectangles");
        const Rect claimed = readRect(region + 16);
        if (std::all_of(rects.begin(), rects.end(),
                        [&](const Rect& r) { return inside(r, claimed); }))
            for (const Rect& r : *shape)
                check(inside(r, claimed), "decoded rectangles lie inside the header's bounds");
    }

    // The same pixels: probe some of the stored rectangles, spread over the
    // list, at their corners and just outside them, as many as a few hundred
    // thousand steps allow.
    auto storedHas = [&](int x, int y) {
        return std::any_of(rects.begin(), rects.end(),
                           [&](const Rect& r) { return r.contains(x, y); });
    };
    const std::size_t probed = std::min<std::size_t>(
        {rects.size(), 16, 250'000 / (16 * (rects.size() + shape->size() + 1))});
    for (std::size_t i = 0; i < probed; ++i) {
        const Rect& r = rects[i * rects.size() / probed];
        const long long xs[] = {r.left - 1LL, r.left, r.right - 1LL, r.right};
        const long long ys[] = {r.top - 1LL, r.top, r.bottom - 1LL, r.bottom};
        for (long long x : xs)
            for (long long y : ys)
                if (x >= INT_MIN && x <= INT_MAX && y >= INT_MIN && y <= INT_MAX)
                    check(forms::regionContains(*shape, int(x), int(y)) ==
                              storedHas(int(x), int(y)),
                          "the shape covers exactly the stored rectangles' pixels");
    }

    check(forms::bandRects(*shape) == *shape, "a banded list is its own banding");
    check(forms::decodeMask(forms::encodeMask(*shape)) == *shape,
          "the shape survives being stored again");
    return 0;
}
