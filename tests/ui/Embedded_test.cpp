// The program's resource table as the build made it: every PNG file of the
// artwork decoded once, at build time, into exactly the pixels the decoder
// gives for the committed file, and every other file byte for byte.
#include "forms/Png.h"
#include "forms/Resources.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>

namespace {

TEST(Embedded, EachPictureHoldsTheDecodedFileAndEachOtherFileItsBytes) {
    std::map<std::string, std::string> paths; // by base name
    const std::string list = TUMBALO_UI_RESOURCE_FILES;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        const std::string path = list.substr(start, end - start);
        paths[path.substr(path.rfind('/') + 1)] = path;
        start = end + 1;
    }
    ASSERT_EQ(forms::embeddedResources().size(), paths.size());
    for (const forms::ResourceEntry& entry : forms::embeddedResources()) {
        const std::string name(entry.name);
        SCOPED_TRACE(name);
        ASSERT_EQ(paths.count(name), 1u);
        std::ifstream in(paths[name], std::ios::binary);
        const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
        ASSERT_FALSE(file.empty());
        if (name.ends_with(".png")) {
            const forms::Picture expected = forms::decodePng(file, name);
            const forms::Picture embedded = forms::resourcePicture(name);
            EXPECT_TRUE(entry.bytes.empty());
            EXPECT_EQ(embedded.width, expected.width);
            EXPECT_EQ(embedded.height, expected.height);
            EXPECT_TRUE(std::equal(embedded.data(), embedded.data() + expected.pixels.size(),
                                   expected.pixels.begin(), expected.pixels.end()));
        } else {
            EXPECT_EQ(entry.picture, nullptr);
            EXPECT_TRUE(
                std::equal(entry.bytes.begin(), entry.bytes.end(), file.begin(), file.end()));
            try {
                forms::resourcePicture(name);
                ADD_FAILURE() << "a picture made of " << name;
            } catch (const forms::ResourceError& error) {
                EXPECT_EQ(std::string(error.what()), "the resource " + name + " is not a picture");
            }
        }
    }
}

} // namespace
