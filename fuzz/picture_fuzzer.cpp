// Fuzzes the picture decoder decodePng() (forms/Png.h, libpng).
//
// An input either decodes or fails with a PictureError that names the
// picture; any other exception, a crash, a leak or a sanitizer report is a
// fault.  A decoded picture is 1 to 4096 pixels on each side, the size the
// file's header gives, with exactly one pixel per place in its buffer, and
// every pixel is either transparent (alpha 0) or opaque.
#include "Check.h"
#include "forms/Png.h"

#include <cstdint>
#include <png.h>
#include <span>
#include <string>

namespace {

using fuzz::check;

const std::string Name = "fuzz.png";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    forms::Picture picture;
    try {
        picture = forms::decodePng(std::span(data, size), Name);
    } catch (const forms::PictureError& error) {
        check(std::string_view(error.what()).find(Name) != std::string_view::npos,
              "an error names the picture");
        return 0;
    }
    check(picture.width >= 1 && picture.width <= 4096 && picture.height >= 1 &&
              picture.height <= 4096,
          "a picture is 1 to 4096 pixels on each side");
    check(!picture.empty(), "a decoded picture is not empty");
    check(picture.pixels.size() == std::size_t(picture.width) * std::size_t(picture.height),
          "the buffer holds one pixel per place");

    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    check(png_image_begin_read_from_memory(&header, data, size) != 0,
          "a decoded file has a readable header");
    check(header.width == png_uint_32(picture.width) &&
              header.height == png_uint_32(picture.height),
          "the picture has the size its header gives");
    png_image_free(&header);

    for (std::uint32_t pixel : picture.pixels) {
        const std::uint32_t alpha = pixel >> 24;
        check(alpha == 0 || alpha == 0xFF, "every pixel is transparent or opaque");
    }
    check(picture.keyColour() == picture.at(0, picture.height - 1), "the key is readable");
    return 0;
}
