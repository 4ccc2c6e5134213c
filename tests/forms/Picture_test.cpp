// The picture decoder on files that the artwork never holds: partly
// transparent pixels, and files that are damaged or too big.

#include "forms/Png.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

// A PNG file of the given pixels (0xAARRGGBB), written by libpng.
std::vector<std::uint8_t> png(int width, int height, const std::vector<std::uint32_t>& pixels,
                              png_uint_32 format = PNG_FORMAT_BGRA) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        << image.message;
    out.resize(size);
    return out;
}

TEST(Picture, PartlyTransparentPixelsDecodeOpaqueInTheirOwnColour) {
    // Drawing tells only alpha 0 from the rest; the decoder must not hand it
    // anything in between.
    const std::vector<std::uint32_t> pixels{0x80C86432, 0x01FFFFFF, 0x00000000, 0xFF102030};
    const forms::Picture picture = forms::decodePng(png(2, 2, pixels), "partly.png");
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    EXPECT_EQ(picture.at(0, 0), 0xFFC86432u);
    EXPECT_EQ(picture.at(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(picture.at(0, 1) >> 24, 0u);
    EXPECT_EQ(picture.at(1, 1), 0xFF102030u);
}

TEST(Picture, DamagedOrOversizedFilesAreErrorsThatNameThePictureAndSayWhy) {
    const std::vector<std::uint8_t> good = png(3, 2, std::vector<std::uint32_t>(6, 0xFF00FF00));
    // After the signature and IHDR (8 + 25 bytes), a text chunk that
    // announces a gigabyte: libpng would allocate it before reading on.
    std::vector<std::uint8_t> huge(good.begin(), good.begin() + 33);
    const std::uint8_t text[] = {0x40, 0, 0, 0, 't', 'E', 'X', 't', 'k', 0, 'v'};
    huge.insert(huge.end(), std::begin(text), std::end(text));
    huge.insert(huge.end(), good.begin() + 33, good.end());
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    } cases[] = {
        {"empty", {}, "cannot read picture broken.png: "},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "cannot read picture broken.png: "},
        {"cut in the header",
         {good.begin(), good.begin() + 20},
         "cannot read picture broken.png: its IHDR chunk runs past the end of the file"},
        {"cut in the last chunk",
         {good.begin(), good.end() - 6},
         "cannot read picture broken.png: the file ends before its IEND chunk"},
        {"a chunk longer than the file", huge,
         "cannot read picture broken.png: its tEXt chunk runs past the end of the file"},
        {"wider than any artwork", png(4097, 1, std::vector<std::uint32_t>(4097)),
         "picture broken.png has an unusable size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            forms::decodePng(c.bytes, "broken.png");
            ADD_FAILURE() << "decoded";
        } catch (const forms::PictureError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.says, 0), 0u) << error.what();
        }
    }
    EXPECT_EQ(forms::decodePng(good, "good.png").pixels.size(), 6u);
}

} // namespace
