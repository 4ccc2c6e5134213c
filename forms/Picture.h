// Pictures: decoded artwork, ready to draw.
//
// A picture is 32-bit pixels 0xAARRGGBB, row by row from the top, each either
// transparent (alpha 0) or opaque.  The artwork is decoded from its PNG files
// when the program is built (forms/Png.h, cmake/Embed.cmake), and the
// executable carries the ready pixels; resourcePicture() (forms/Resources.h)
// hands one out.  A see-through picture keys on its bottom-left pixel's
// colour (keyColour()); that is the drawing code's business.
//
// To be drawn, a picture needs the window system's copy of it
// (platform::Image).  image() makes that copy on the first draw and keeps
// it, so that pixels go to the window system once, not on every paint: one
// copy drawn plainly and one keyed (a picture shared by a see-through control
// and a plain one needs both).  It makes a new one only for another key or
// another platform (the one it was made for has ended: a picture may live in
// a static).
#pragma once

#include "forms/Types.h"
#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace forms {

class PictureError : public LoadError {
public:
    using LoadError::LoadError;
};

// The window system's copy of a picture, as Picture keeps it.  A copied
// picture makes its own: the copy may be changed before it is drawn.
class PictureImage {
public:
    PictureImage() = default;
    PictureImage(const PictureImage&) {}
    PictureImage& operator=(const PictureImage&) {
        plain_.reset();
        keyed_.reset();
        return *this;
    }
    PictureImage(PictureImage&&) = default;
    PictureImage& operator=(PictureImage&&) = default;
    ~PictureImage() = default;

private:
    friend struct Picture;
    std::unique_ptr<platform::Image> plain_;
    std::unique_ptr<platform::Image> keyed_;
    platform::Colour key_ = 0; // of keyed_
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // width * height, 0xAARRGGBB
    // Instead of `pixels`, which stays empty then: the executable's own
    // pixels (resourcePicture()), never changed and never freed, so that the
    // artwork is not copied onto the heap.
    const std::uint32_t* fixed = nullptr;

    bool empty() const { return width == 0 || height == 0; }
    const std::uint32_t* data() const { return fixed ? fixed : pixels.data(); }
    std::uint32_t at(int x, int y) const {
        return data()[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    // The colour of the bottom-left pixel, the key of a see-through picture.
    std::uint32_t keyColour() const { return at(0, height - 1); }
    // The pixels as lent to a surface or window; valid while the picture lives.
    platform::ImageView view() const { return {width, height, data()}; }

    // The picture to draw on `platform`: alpha-0 pixels left out, and with a
    // key the pixels of that colour too.  The pixels must not change after
    // the first call.
    const platform::Image& image(platform::Platform& platform,
                                 std::optional<platform::Colour> key = std::nullopt) const;

    mutable PictureImage imageCache_ = {};
};

} // namespace forms
