#include "forms/Picture.h"

#include <bit>
#include <png.h>

namespace forms {

static_assert(std::endian::native == std::endian::little, "pixels are read as BGRA bytes");

Picture decodePng(std::span<const std::uint8_t> png, const std::string& name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        throw PictureError("cannot read picture " + name + ": " + image.message);

    // Artwork is small; anything huge is a damaged file, not a picture of ours.
    constexpr png_uint_32 MaxSide = 4096;
    if (image.width == 0 || image.height == 0 || image.width > MaxSide || image.height > MaxSide) {
        png_image_free(&image);
        throw PictureError("picture " + name + " has an unusable size");
    }

    image.format = PNG_FORMAT_BGRA; // little-endian 0xAARRGGBB words
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(std::size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        throw PictureError("cannot decode picture " + name + ": " + image.message);
    // Drawing knows transparent and opaque pixels only, and draws a partly
    // transparent one as it is: so it is opaque here too.
    for (std::uint32_t& pixel : picture.pixels)
        if (pixel >> 24 != 0)
            pixel |= 0xFF000000u;
    return picture;
}

} // namespace forms
