// The committed artwork and the stored window shape, read the way the program
// reads them.

#include "forms/Png.h"
#include "forms/Region.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <set>

namespace {

using forms::Rect;

// Opaque yellow: comparisons with it take in the alpha byte, so a see-through yellow pixel does
// not count as key.
constexpr std::uint32_t KeyYellow = 0xFFFFFF00;

// A file that cannot be opened is only recorded as a failure, because gtest's ASSERT macros need a
// void function. The caller then goes on with an empty vector, so a test that indexes the bytes
// directly has to check their size first.
std::vector<std::uint8_t> readAsset(const std::string& name) {
    std::ifstream in(std::string(TUMBALO_ASSETS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open assets/" << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

// The name goes in twice: once to find the file, once for the decoder to use in its messages.
forms::Picture picture(const std::string& name) {
    return forms::decodePng(readAsset(name), name);
}

// What the PNG file itself declares: walked chunk by chunk.
struct PngLayout {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::size_t paletteEntries = 0;
    std::vector<std::uint32_t> palette;
    bool transparency = false;
};

// PNG stores its numbers high byte first. The bytes are widened to unsigned before the shift, so a
// top byte of 0x80 or more does not overflow an int. The caller sees to it that four bytes follow
// `at`.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Reads the header fields without the program's decoder, so a picture stored at another depth or
// colour type is noticed even when it decodes to the same pixels. Signature and checksums are not
// looked at; an empty input gives the all-zero layout.
PngLayout layout(const std::vector<std::uint8_t>& png) {
    PngLayout l;
    // Chunks start after the 8-byte signature. The condition keeps the length and type fields, 8
    // bytes together, within the data.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = be32(png, at);
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            l.width = be32(png, data);
            l.height = be32(png, data + 4);
            l.bitDepth = png[data + 8];
            l.colourType = png[data + 9];
        } else if (type == "PLTE") {
            // Three bytes an entry, so a length of 48 means 16 colours. They are stored as opaque
            // ARGB to compare directly with the standard palette below.
            l.paletteEntries = length / 3;
            for (std::size_t i = 0; i < length; i += 3)
                l.palette.push_back(0xFF000000 | std::uint32_t(png[data + i]) << 16 |
                                    std::uint32_t(png[data + i + 1]) << 8 | png[data + i + 2]);
        } else if (type == "tRNS") {
            l.transparency = true;
        }
        // Steps over the data and the 4-byte checksum. IHDR at 8 has its 13 data bytes at 16, so
        // the next chunk starts at 16 + 13 + 4 = 33.
        at = data + length + 4;
    }
    return l;
}

TEST(Assets, PicturesHaveTheirSizesAndColourDepths) {
    struct Expected {
        const char* file;
        std::uint32_t width, height;
        int colourType, bitDepth;
        std::size_t paletteEntries;
        bool transparency;
    };
    // The PNG standard's colour type numbers.
    constexpr int Rgb = 2, Palette = 3;
    const Expected table[] = {
        {"skin.png", 200, 200, Rgb, 8, 0, false},
        {"pip.png", 25, 25, Rgb, 8, 0, false},
        {"roll.png", 83, 83, Palette, 8, 256, false},
        {"mainicon.png", 32, 32, Palette, 4, 16, true},
        {"abouticon.png", 16, 16, Palette, 4, 16, true},
        {"bbok.png", 36, 18, Palette, 4, 16, false},
    };
    // The standard 16-colour palette.
    const std::set<std::uint32_t> standard{0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                           0xFF000080, 0xFF800080, 0xFF008080, 0xFFC0C0C0,
                                           0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                           0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    for (const Expected& e : table) {
        SCOPED_TRACE(e.file);
        const PngLayout l = layout(readAsset(e.file));
        EXPECT_EQ(l.width, e.width);
        EXPECT_EQ(l.height, e.height);
        EXPECT_EQ(l.colourType, e.colourType);
        EXPECT_EQ(l.bitDepth, e.bitDepth);
        EXPECT_EQ(l.paletteEntries, e.paletteEntries);
        EXPECT_EQ(l.transparency, e.transparency);
        // Compared as sets, so the order of the entries is free. Sixteen entries that cover
        // sixteen distinct colours hold each exactly once.
        if (e.paletteEntries == 16) {
            EXPECT_EQ(std::set<std::uint32_t>(l.palette.begin(), l.palette.end()), standard);
        }
        // The decoder has to agree with the size the file declares.
        const forms::Picture p = picture(e.file);
        EXPECT_EQ(p.width, int(e.width));
        EXPECT_EQ(p.height, int(e.height));
    }
}

TEST(Assets, SkinIsKeyYellowOutsideTheBallAndOnItsLastColumnAndRow) {
    const forms::Picture skin = picture("skin.png");
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(skin.at(199, i), KeyYellow) << "column 199, y " << i;
        EXPECT_EQ(skin.at(i, 199), KeyYellow) << "row 199, x " << i;
    }
    EXPECT_EQ(skin.at(0, 0), KeyYellow);
    // One pixel in from the yellow last column and row: the yellow outside the ball is more than
    // that border.
    EXPECT_EQ(skin.at(198, 198), KeyYellow);
    EXPECT_NE(skin.at(100, 100), KeyYellow);
}

TEST(Assets, PipKeyFillsExactlyTheFourCorners) {
    const forms::Picture pip = picture("pip.png");
    const std::uint32_t grey = 0xFFEFEFEF;
    // The key the picture reports must be this grey, or the count below would measure another
    // colour.
    ASSERT_EQ(pip.keyColour(), grey);
    int keyed = 0;
    for (int y = 0; y < pip.height; ++y)
        for (int x = 0; x < pip.width; ++x) {
            if (pip.at(x, y) != grey)
                continue;
            ++keyed;
            // Distance from the middle pixel of the 25x25 picture, (12, 12). A grey pixel at (2,
            // 12) gives 100 and fails, as it must be more than 10 away; the corner (0, 0) gives
            // 288.
            const double dx = x - 12.0, dy = y - 12.0;
            EXPECT_GT(dx * dx + dy * dy, 10.0 * 10.0)
                << "key grey inside the ball at " << x << "," << y;
        }
    // The distance check alone would pass with too few grey pixels; the exact count settles how
    // far the corners reach.
    EXPECT_EQ(keyed, 134);
    for (auto [x, y] : {std::pair{0, 0}, {24, 0}, {0, 24}, {24, 24}})
        EXPECT_EQ(pip.at(x, y), grey) << x << "," << y;
}

// Both pictures are read at the same coordinates, so the roll picture is matched with the skin's
// upper-left 83x83 pixels. Only being yellow or not has to agree; the other colours may differ.
TEST(Assets, RollPictureHasTheSkinsYellowOnTheSamePixels) {
    const forms::Picture skin = picture("skin.png");
    const forms::Picture roll = picture("roll.png");
    ASSERT_EQ(roll.width, 83);
    for (int y = 0; y < 83; ++y)
        for (int x = 0; x < 83; ++x)
            EXPECT_EQ(roll.at(x, y) == KeyYellow, skin.at(x, y) == KeyYellow) << x << "," << y;
}

TEST(Assets, IconsAreTransparentAroundTheirPictures) {
    struct Box {
        const char* file;
        int left, top, right, bottom; // inclusive bounds of the opaque pixels
    };
    for (const Box& b : {Box{"mainicon.png", 7, 7, 24, 27}, Box{"abouticon.png", 0, 0, 15, 15}}) {
        SCOPED_TRACE(b.file);
        const forms::Picture icon = picture(b.file);
        // The bounds start inside out, so the first opaque pixel sets all four. With no opaque
        // pixel, right and bottom stay at -1.
        int left = icon.width, top = icon.height, right = -1, bottom = -1;
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x)
                if (icon.at(x, y) >> 24 == 0xFF) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                } else {
                    // Alpha is either 0xFF or 0; nothing in between is allowed.
                    EXPECT_EQ(icon.at(x, y) >> 24, 0u) << "half transparent at " << x << "," << y;
                }
        if (std::string(b.file) == "mainicon.png") {
            EXPECT_EQ(left, b.left);
            EXPECT_EQ(top, b.top);
            EXPECT_EQ(right, b.right);
            EXPECT_EQ(bottom, b.bottom);
        }
        // A diamond and a die both leave the corners clear.
        for (auto [x, y] : {std::pair{0, 0}, {icon.width - 1, 0}, {0, icon.height - 1}})
            EXPECT_EQ(icon.at(x, y) >> 24, 0u) << x << "," << y;
    }
}

// The little-endian counterpart of be32, for the icon file's fields.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

// The Windows icon resource (MAINICON) holds one image of each size, and at
// 32 pixels exactly the program's own icon: the colours of the 16-colour
// bitmap where its mask is clear, see-through where the mask is set.
TEST(Assets, WindowsIconHoldsTheProgramIconAtThirtyTwoPixels) {
    const auto ico = readAsset("mainicon.ico");
    ASSERT_GE(ico.size(), 6u);
    // The second 16-bit field of the 6-byte header is the file's type, 1 for icons; the third is
    // the number of images.
    ASSERT_EQ(ico[2] | ico[3] << 8, 1) << "not an icon file";
    const int count = ico[4] | ico[5] << 8;
    std::map<int, std::pair<int, std::size_t>> images; // side -> bits per pixel, offset
    for (int i = 0; i < count; ++i) {
        // Directory entries are 16 bytes each and follow the header, so the third starts at 6 + 32
        // = 38.
        const std::size_t entry = 6 + 16 * std::size_t(i);
        ASSERT_LE(entry + 16, ico.size());
        // The side is a single byte, which cannot hold 256; the format writes 0 for it.
        const int side = ico[entry] == 0 ? 256 : ico[entry];
        EXPECT_EQ(ico[entry + 1] == 0 ? 256 : ico[entry + 1], side) << "a square image";
        // Keyed by side, so of two images with the same side the later one would be kept.
        images[side] = {ico[entry + 6] | ico[entry + 7] << 8, le32(ico, entry + 12)};
    }
    // Set equality asks for these four sizes and no others.
    EXPECT_EQ((std::set<int>{16, 32, 48, 256}), [&] {
        std::set<int> sides;
        for (const auto& [side, image] : images)
            sides.insert(side);
        return sides;
    }());
    // Indexing the map with a missing key would insert an empty image at offset 0, so its presence
    // is settled first.
    ASSERT_TRUE(images.count(32));
    const auto [bits, at] = images[32];
    ASSERT_EQ(bits, 4);
    // The image is a 40-byte header, 16 palette entries of 4 bytes, 32 colour rows of 16 bytes and
    // 32 mask rows of 4: 744 bytes in all. Checking this once covers the reads in the loop below.
    ASSERT_LE(at + 40 + 16 * 4 + 32 * 16 + 32 * 4, ico.size());
    EXPECT_EQ(le32(ico, at + 4), 32u);
    // An icon's bitmap header gives twice the picture's height, as the mask is stacked on the
    // colours.
    EXPECT_EQ(le32(ico, at + 8), 64u) << "colour rows and mask rows";
    const std::size_t palette = at + 40, colours = palette + 16 * 4, mask = colours + 32 * 16;

    const forms::Picture icon = picture("mainicon.png");
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    for (int y = 0; y < 32; ++y) {
        const std::size_t row = std::size_t(31 - y); // bottom-up
        for (int x = 0; x < 32; ++x) {
            // One bit a pixel, the highest bit leftmost: x = 10 is in byte 1 of the row, shifted
            // right by 5.
            const bool clear = (ico[mask + row * 4 + std::size_t(x / 8)] >> (7 - x % 8) & 1) == 0;
            const std::uint8_t pair = ico[colours + row * 16 + std::size_t(x / 2)];
            // Two pixels share a byte, the left one in the high half.
            const std::size_t index = x % 2 == 0 ? pair >> 4 : pair & 0xF;
            const std::size_t entry = palette + index * 4; // blue, green, red, unused
            // The palette's fourth byte is no alpha, so the colour is made opaque to match the
            // decoded PNG.
            const std::uint32_t colour = 0xFF000000 | std::uint32_t(ico[entry + 2]) << 16 |
                                         std::uint32_t(ico[entry + 1]) << 8 | ico[entry];
            if (clear)
                EXPECT_EQ(colour, icon.at(x, y)) << x << "," << y;
            else
                EXPECT_EQ(icon.at(x, y) >> 24, 0u) << "see-through at " << x << "," << y;
        }
    }
}

// The 36x18 picture is two 18x18 images side by side, columns 0 to 17 and 18 to 35. Each must have
// more than 20 pixels off the key, so neither is blank.
TEST(Assets, OkGlyphHoldsTwoImagesOnAnOliveKey) {
    const forms::Picture glyph = picture("bbok.png");
    ASSERT_EQ(glyph.keyColour(), 0xFF808000u);
    for (int half : {0, 1}) {
        int drawn = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = half * 18; x < half * 18 + 18; ++x)
                drawn += glyph.at(x, y) != glyph.keyColour();
        EXPECT_GT(drawn, 20) << "image " << half;
    }
}

// ---------------------------------------------------------------------------
// The stored window shape.

std::vector<Rect> storedShape() {
    const auto bytes = readAsset("skin.mask");
    const auto rects = forms::decodeMask(bytes);
    EXPECT_TRUE(rects.has_value());
    // A failed decode is recorded above and becomes an empty list. Tests that index the list
    // therefore assert its length first.
    return rects.value_or(std::vector<Rect>{});
}

TEST(StoredShape, IsTheSkinDerivedByTheRuleByteForByte) {
    // Each row holds the skin's pixels that are not key yellow, but the leftmost.
    const forms::Picture skin = picture("skin.png");
    std::vector<Rect> rows;
    // Row 199 is left out: it is all key yellow and would add nothing.
    for (int y = 0; y < 199; ++y) {
        bool leftmostSeen = false;
        for (int x = 0; x < skin.width;) {
            if (skin.at(x, y) == KeyYellow) {
                ++x;
                continue;
            }
            int end = x;
            while (end < skin.width && skin.at(end, y) != KeyYellow)
                ++end;
            // Only the first run of a row loses a pixel. A first run over columns 89 to 108
            // becomes start 90, end 109, the end being exclusive; later runs stay whole.
            const int start = leftmostSeen ? x : x + 1;
            leftmostSeen = true;
            // A first run one pixel wide has nothing left and gives no rectangle. It still counts
            // as the leftmost, so the next run is not shortened.
            if (start < end)
                rows.push_back({start, y, end, y + 1});
            x = end;
        }
    }
    // The rows are one pixel high; bandRects joins equal neighbours, as in the stored rectangle
    // from y 64 to 66. Comparing bytes rather than rectangles checks the header and the order too.
    EXPECT_EQ(forms::encodeMask(forms::bandRects(rows)), readAsset("skin.mask"));
}

TEST(StoredShape, HeaderAndFigures) {
    const auto bytes = readAsset("skin.mask");
    ASSERT_EQ(bytes.size(), 2212u);
    auto word = [&](std::size_t at) {
        return std::int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                            std::uint32_t(bytes[at + 3]) << 24);
    };
    // The figures depend on each other: 136 rectangles of 16 bytes make 2176, with the 32-byte
    // header 2208, and with the leading length word the file's 2212. The last four are the bounds
    // of the whole shape.
    const std::int32_t header[] = {2208, 32, 1, 136, 2176, 1, 0, 199, 199};
    for (std::size_t i = 0; i < std::size(header); ++i)
        EXPECT_EQ(word(4 * i), header[i]) << "field at offset " << 4 * i;

    const auto rects = storedShape();
    ASSERT_EQ(rects.size(), 136u);
    // Decoding stores them back unchanged: the committed list is already banded.
    EXPECT_EQ(forms::encodeMask(rects), bytes);

    long pixels = 0;
    std::map<int, int> perBand; // top -> rectangles
    for (const Rect& r : rects) {
        pixels += long(r.right - r.left) * (r.bottom - r.top);
        ++perBand[r.top];
    }
    EXPECT_EQ(pixels, 31102);
    // 132 bands, four of them with two rectangles, account for the 136: 128 + 2 * 4.
    EXPECT_EQ(perBand.size(), 132u);
    std::set<int> twoRectangleRows;
    for (auto [top, count] : perBand) {
        if (count == 2)
            twoRectangleRows.insert(top);
        else
            EXPECT_EQ(count, 1) << "band at " << top;
    }
    EXPECT_EQ(twoRectangleRows, (std::set<int>{1, 2, 3, 22}));
    for (int top : twoRectangleRows) {
        // The search cannot come up empty, as every top in the set was taken from these
        // rectangles.
        const auto band =
            std::find_if(rects.begin(), rects.end(), [&](const Rect& r) { return r.top == top; });
        EXPECT_EQ(band->bottom, top + 1) << "the band at " << top << " is one row";
    }
}

TEST(StoredShape, TellingRows) {
    const auto rects = storedShape();
    ASSERT_EQ(rects.size(), 136u);
    // Indexes count top to bottom and left to right within a band. Row 22 ends at 161 and resumes
    // at 163, which leaves columns 161 and 162 outside.
    const std::pair<std::size_t, Rect> telling[] = {
        {0, {90, 0, 109, 1}},    {1, {82, 1, 116, 2}},       {2, {133, 1, 140, 2}},
        {25, {37, 22, 161, 23}}, {26, {163, 22, 171, 23}},   {58, {7, 64, 199, 66}},
        {69, {1, 90, 197, 110}}, {135, {88, 198, 109, 199}},
    };
    for (const auto& [index, rect] : telling)
        EXPECT_EQ(rects[index], rect) << "rectangle " << index;
}

TEST(StoredShape, HotAreasPipsAndEdgePixels) {
    const auto shape = storedShape();
    auto inside = [&](int x, int y) {
        return forms::regionContains(shape, x, y);
    };
    // Counts the pixels of a square that lie inside the shape.
    auto count = [&](int left, int top, int size) {
        int n = 0;
        for (int y = top; y < top + size; ++y)
            for (int x = left; x < left + size; ++x)
                n += inside(x, y);
        return n;
    };
    // Each hot area has 30 * 30 = 900 pixels. The smaller counts show how much of it the window's
    // outline cuts off: 68 pixels here.
    EXPECT_EQ(count(121, 1, 30), 832) << "imageInfo";
    EXPECT_EQ(count(153, 21, 30), 779) << "imageMinimize";
    EXPECT_EQ(count(168, 53, 30), 851) << "imageKonec";
    for (auto [x, y] :
         {std::pair{56, 48}, {120, 48}, {88, 88}, {56, 88}, {120, 88}, {56, 128}, {120, 128}})
        EXPECT_EQ(count(x, y, 25), 625) << "pip at " << x << "," << y;

    // Mostly pairs on either side of an edge. Right edges are exclusive: the top rectangle, 90 to
    // 109, holds column 108 but not 109.
    const std::tuple<int, int, bool> pixels[] = {
        {0, 100, false},  {1, 100, true},  {121, 1, false}, {136, 1, true},    {161, 22, false},
        {162, 22, false}, {160, 22, true}, {163, 22, true}, {89, 0, false},    {90, 0, true},
        {108, 0, true},   {109, 0, false}, {5, 5, false},   {198, 198, false},
    };
    for (auto [x, y, in] : pixels)
        EXPECT_EQ(inside(x, y), in) << x << "," << y;
    for (int y = 64; y <= 71; ++y)
        EXPECT_TRUE(inside(198, y)) << "198," << y;
    for (int i = 0; i < 200; ++i) {
        EXPECT_FALSE(inside(199, i)) << "column 199, y " << i;
        EXPECT_FALSE(inside(i, 199)) << "row 199, x " << i;
    }
    // The skin's leftmost painted pixel of every row lies outside.
    const forms::Picture skin = picture("skin.png");
    for (int y = 0; y < 199; ++y) {
        int x = 0;
        while (x < 200 && skin.at(x, y) == KeyYellow)
            ++x;
        // Stops before the reads below would leave the picture. As column 199 is yellow, x + 1 is
        // still a valid column.
        ASSERT_LT(x, 200) << "row " << y << " is all yellow";
        EXPECT_FALSE(inside(x, y)) << "leftmost of row " << y;
        // The yellow alternative covers a first run of a single pixel, after which the shape has a
        // gap.
        EXPECT_TRUE(inside(x + 1, y) || skin.at(x + 1, y) == KeyYellow)
            << "after leftmost of row " << y;
    }
}

} // namespace
