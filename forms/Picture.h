// Pictures: decoded artwork, ready to draw.
//
// A picture is 32-bit pixels 0xAARRGGBB, row by row from the top, each either
// transparent (alpha 0) or opaque.  The artwork is decoded from its PNG files
// when the program is built (forms/Png.h, cmake/Embed.cmake), and the
// executable carries the ready pixels; resourcePicture() (forms/Resources.h)
// hands one out.  A see-through picture keys on its bottom-left pixel's
// colour (keyColour()); that is the drawing code's business.
#pragma once

#include "forms/Types.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace forms {

class PictureError : public LoadError {
public:
    using LoadError::LoadError;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height, 0xAARRGGBB

    bool empty() const { return width == 0 || height == 0; }
    std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // The colour of the bottom-left pixel, the key of a see-through picture.
    std::uint32_t keyColour() const { return at(0, height - 1); }
    // The pixels as lent to a surface or window; valid while the picture lives.
    platform::ImageView view() const { return {width, height, pixels.data()}; }
};

} // namespace forms
