// How this works: see forms/Png.h.  Every chunk is checked against the
// file first, then libpng reads the whole picture as BGRA.

#include "forms/Png.h"

#include <bit>
#include <cstring>
#include <png.h>

namespace forms {
namespace {

// libpng allocates an ancillary chunk's announced length before it finds that
// the file is too short for it, which for a damaged length is gigabytes.  So
// every chunk up to IEND must lie inside the file before libpng sees it.
// Returns what is wrong, or nothing.
std::string chunkDamage(std::span<const std::uint8_t> png) {
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0)
        return {}; // not a PNG at all: libpng says so
    std::size_t at = 8;
    while (png.size() - at >= 12) {
        const std::uint8_t* chunk = png.data() + at;
        const std::uint32_t length = std::uint32_t(chunk[0]) << 24 | std::uint32_t(chunk[1]) << 16 |
                                     std::uint32_t(chunk[2]) << 8 | chunk[3];
        bool named = true;
        for (int i = 4; i < 8; ++i)
            named = named &&
                    ((chunk[i] >= 'A' && chunk[i] <= 'Z') || (chunk[i] >= 'a' && chunk[i] <= 'z'));
        if (length > png.size() - at - 12)
            return named ? "its " + std::string(chunk + 4, chunk + 8) +
                               " chunk runs past the end of the file"
                         : "a chunk runs past the end of the file";
        at += 12 + length;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return {};
    }
    return "the file ends before its IEND chunk";
}

} // namespace

static_assert(std::endian::native == std::endian::little, "pixels are read as BGRA bytes");

Picture decodePng(std::span<const std::uint8_t> png, const std::string& name) {
    if (const std::string damage = chunkDamage(png); !damage.empty())
        throw PictureError("cannot read picture " + name + ": " + damage);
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
