// Embedded resources: the test executable carries the files under
// tests/forms/fixtures/, embedded by tumbalo_embed_resources() just as the
// program carries its artwork and layouts.

#include "forms/Layout.h"
#include "forms/Resources.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

const char* const Fixtures[] = {"sample.layout", "bytes.bin", "empty.bin"};

std::vector<std::uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(TUMBALO_FIXTURES_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open fixture " << name;
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Resources, TheTableListsTheFilesByBaseNameInOrder) {
    std::vector<std::string> names;
    for (const auto& entry : forms::embeddedResources())
        names.emplace_back(entry.name);
    EXPECT_EQ(names, std::vector<std::string>(std::begin(Fixtures), std::end(Fixtures)));
}

TEST(Resources, EveryFileReadsBackByteForByte) {
    for (const char* name : Fixtures) {
        SCOPED_TRACE(name);
        const auto bytes = forms::resource(name);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), readFixture(name));
        const std::string_view text = forms::resourceText(name);
        EXPECT_EQ(static_cast<const void*>(text.data()), static_cast<const void*>(bytes.data()));
        EXPECT_EQ(text.size(), bytes.size());
    }
    // The binary fixture holds every byte value once, so nothing was lost on the way.
    EXPECT_EQ(forms::resource("bytes.bin").size(), 256u);

    // A layout read straight from the executable keeps its UTF-8 text.
    const auto layout = forms::readLayout(forms::resourceText("sample.layout"), "sample.layout");
    ASSERT_FALSE(layout.properties.empty());
    EXPECT_EQ(forms::stringValue(layout.properties[0], "sample.layout"), "Dokončeno");
}

TEST(Resources, AMissingResourceIsAnErrorNamingIt) {
    for (const char* name : {"skin.png", "", "bytes"}) {
        SCOPED_TRACE(name);
        const std::string expected =
            std::string("no resource named ") + name + " in the executable";
        try {
            forms::resource(name);
            ADD_FAILURE() << "no error";
        } catch (const forms::ResourceError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
        EXPECT_THROW(forms::resourceText(name), forms::ResourceError);
    }
}

} // namespace
