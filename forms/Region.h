// Window regions: the set of pixels a shaped window exists on.
//
// A region travels as region data: a 32-byte header (header size, type 1 =
// rectangles, rectangle count, bytes of rectangles, bounding box) followed by
// the rectangles, each left, top, right, bottom with right and bottom
// exclusive, every field a little-endian signed 32-bit integer.  The skin
// stores its shape as that data behind a 4-byte byte count, 0 meaning "no
// shape".  decodeMask() reads the stored form, bandRects() turns any set of
// rectangles into the canonical y-x banded list that windows are shaped with,
// and encodeMask() writes the stored form of such a list.
#pragma once

#include "forms/Types.h"
#include "platform/Platform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace forms {

using Rect = platform::Rect;

// The stored shape is cut short or its byte count is negative: the resource
// itself is damaged, which is not the same as "no shape".
class MaskError : public LoadError {
public:
    using LoadError::LoadError;
};

// Reads a stored shape into y-x banded rectangles.  Returns no value when the
// window is to stay rectangular: a byte count of 0, or region data from which
// no region can be made (wrong header size or type, more rectangles than
// bytes, or so many rectangles across so many bands that banding them would
// take more than 2^22 steps, far beyond any window's shape).  Empty rectangles are skipped and
// overlapping ones united, as the window system does when it makes a region.  Throws MaskError when
// the stream holds fewer bytes than its count announces.
std::optional<std::vector<Rect>> decodeMask(std::span<const std::uint8_t> stored);

// The union of the rectangles as a y-x banded list: sorted by top, then left;
// all rectangles of a band share top and bottom; touching runs are joined and
// neighbouring bands with the same runs are merged into one.
std::vector<Rect> bandRects(std::span<const Rect> rects);

// The stored form of a banded list: byte count, header, rectangles.  An empty
// list, a window without a pixel, stores region data of no rectangles; a byte
// count of 0 would mean no shape at all.
std::vector<std::uint8_t> encodeMask(std::span<const Rect> banded);

// Whether the pixel lies in the region.
bool regionContains(std::span<const Rect> region, int x, int y);

} // namespace forms
