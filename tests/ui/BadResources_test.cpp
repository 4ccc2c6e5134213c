// Start-up with damaged resources, on the headless backend.
//
// This executable carries no embedded resource table: it defines
// embeddedResources() itself, over copies of the program's resource files
// read from the source and build trees (the pictures decoded, as the build
// decodes them), so that each test can damage one of them before the program
// starts.  A layout, picture or stored shape that cannot be read is fatal at
// start-up: the "Application Error" box with the error's message, exit code
// 1, and no window of the program shown.  A stored shape that holds no region
// leaves the die window a plain rectangle.  (A damaged PNG file fails the
// build instead: tests/embed/.)
#include "app/StartUp.h"
#include "forms/Png.h"
#include "forms/Resources.h"
#include "platform/null/NullPlatform.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <list>
#include <map>
#include <optional>

namespace {

using platform::Key;
using platform::null::NullPlatform;
using platform::null::NullWindow;
using Bytes = std::vector<std::uint8_t>;

// The program's resources by name, read from the files the build lists
// (their paths separated by '|').
std::map<std::string, Bytes> originals() {
    std::map<std::string, Bytes> files;
    std::string list = TUMBALO_UI_RESOURCE_FILES;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        const std::string path = list.substr(start, end - start);
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << "cannot open " << path;
        files[path.substr(path.rfind('/') + 1)] = Bytes(std::istreambuf_iterator<char>(in), {});
        start = end + 1;
    }
    return files;
}

std::map<std::string, Bytes> resources; // what embeddedResources() serves
std::list<std::string> names;           // stable storage for the entries' names
std::list<forms::Picture> pictures;     // and for the pictures' pixels
std::list<forms::EmbeddedPicture> embedded;
std::vector<forms::ResourceEntry> table;

// Serves `resources` as the build would: a PNG file as its pixels.
void publish() {
    names.clear();
    pictures.clear();
    embedded.clear();
    table.clear();
    for (const auto& [name, bytes] : resources) {
        const std::string& stored = names.emplace_back(name);
        if (name.ends_with(".png")) {
            const forms::Picture& p = pictures.emplace_back(forms::decodePng(bytes, name));
            table.push_back(
                {stored, {}, &embedded.emplace_back(p.width, p.height, p.pixels.data())});
        } else {
            table.push_back({stored, bytes});
        }
    }
}

Bytes text(std::string_view s) {
    return {s.begin(), s.end()};
}

std::string textOf(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The line of `layout` on which `what` first stands.
int lineOf(const std::string& layout, const std::string& what) {
    const std::size_t at = layout.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return 1 + int(std::count(layout.begin(), layout.begin() + std::ptrdiff_t(at), '\n'));
}

std::string replaced(std::string s, const std::string& what, const std::string& with) {
    s.replace(s.find(what), what.size(), with);
    return s;
}

// The program's resources with one of them replaced, or removed when `bytes`
// holds none.
struct Damaged {
    Damaged(const std::string& name, std::optional<Bytes> bytes) {
        resources = originals();
        EXPECT_EQ(resources.count(name), 1u) << name;
        if (bytes)
            resources[name] = *bytes;
        else
            resources.erase(name);
        publish();
    }
};

TEST(BadResources, AnUnreadableResourceIsAnApplicationErrorAndExitCodeOne) {
    const std::string die = textOf(originals().at("tumbalo1.layout"));
    const std::string about = textOf(originals().at("tumbaloAbout.layout"));
    const Bytes mask = originals().at("skin.mask");
    const std::string maskLine = std::to_string(lineOf(die, "Mask2 ="));
    const struct {
        const char* what;
        const char* resource;
        std::optional<Bytes> bytes; // none: the resource is missing
        std::string message;        // as the box shows it
    } cases[] = {
        {"a string left open in the die window's layout", "tumbalo1.layout",
         text(replaced(die, "Caption = \"Tumbalo\"", "Caption = \"Tumbalo")),
         "tumbalo1.layout:" + std::to_string(lineOf(die, "Caption = ")) + ": unterminated string."},
        {"a handler the die window lacks", "tumbalo1.layout",
         text(replaced(die, "OnTimer = ZobrazTecky", "OnTimer = Zobraz")),
         "tumbalo1.layout:" + std::to_string(lineOf(die, "OnTimer = ")) +
             ": the form has no handler named Zobraz."},
        {"the About dialog's layout cut short", "tumbaloAbout.layout",
         text(about.substr(0, about.find("object buttonOK"))),
         "tumbaloAbout.layout:" + std::to_string(lineOf(about, "object AboutForm")) +
             ": object AboutForm has no end."},
        {"a picture that names the stored shape", "tumbalo1.layout",
         text(replaced(die, "Picture = <skin.png>", "Picture = <skin.mask>")),
         "tumbalo1.layout:" + std::to_string(lineOf(die, "Picture = <skin.png>")) +
             ": the resource skin.mask is not a picture."},
        {"a missing pip picture", "pip.png", std::nullopt,
         "tumbalo1.layout:" + std::to_string(lineOf(die, "Picture = <pip.png>")) +
             ": no resource named pip.png in the executable."},
        {"the stored shape cut short", "skin.mask", Bytes(mask.begin(), mask.begin() + 100),
         "tumbalo1.layout:" + maskLine +
             ": the stored window shape announces 2208 bytes but holds 96."},
        {"the OK button's stock picture missing", "bbok.png", std::nullopt,
         "tumbaloAbout.layout:" + std::to_string(lineOf(about, "Kind = bkOK")) +
             ": no resource named bbok.png in the executable."},
        {"a negative byte count", "skin.mask", Bytes{0xF0, 0xFF, 0xFF, 0xFF},
         "tumbalo1.layout:" + maskLine +
             ": the stored window shape has a negative byte count (-16)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Damaged damaged(c.resource, c.bytes);
        NullPlatform system;
        std::string title;
        std::vector<std::string> texts;
        int shown = -1;
        system.after(10, [&] {
            shown = 0;
            for (NullWindow* window : system.windows()) {
                if (window->title() == "Application Error") {
                    title = window->title();
                    for (const auto& drawn : window->texts())
                        texts.push_back(drawn.text);
                } else {
                    shown += window->visible();
                }
            }
            system.type(Key::Enter, 13);
        });
        EXPECT_EQ(runTumbalo(system), 1);
        EXPECT_EQ(title, "Application Error");
        EXPECT_EQ(texts, (std::vector<std::string>{c.message, "OK"}));
        EXPECT_EQ(shown, 0) << "windows of the program shown beside the report";
        // A window made before the failure went with the application, and
        // its reference with it.
        EXPECT_EQ(MainForm, nullptr);
        EXPECT_EQ(AboutForm, nullptr);
    }
}

TEST(BadResources, AStoredShapeWithoutARegionLeavesTheDieWindowRectangular) {
    const Bytes mask = originals().at("skin.mask");
    // The stored shape with some of its bytes changed.
    auto with = [&](std::initializer_list<std::pair<std::size_t, std::uint8_t>> edits) {
        Bytes b = mask;
        for (const auto& [at, value] : edits)
            b.at(at) = value;
        return b;
    };
    const struct {
        const char* what;
        Bytes stored;
        bool shaped;
    } cases[] = {
        {"the stored shape", mask, true},
        {"a byte count of 0", Bytes{0, 0, 0, 0}, false},
        {"a byte count of 0 before region data", with({{0, 0}, {1, 0}}), false},
        {"a header size other than 32", with({{4, 28}}), false},
        {"region data not made of rectangles", with({{8, 2}}), false},
        {"more rectangles than its bytes hold", with({{12, 137}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Damaged damaged("skin.mask", c.stored);
        NullPlatform system;
        bool looked = false;
        system.after(200, [&] {
            looked = true;
            NullWindow& window = system.window(MainForm->window());
            EXPECT_TRUE(window.visible());
            EXPECT_EQ(window.clientSize(), (platform::Size{199, 200}));
            EXPECT_EQ(window.shape().has_value(), c.shaped);
            if (window.shape()) {
                EXPECT_EQ(window.shape()->size(), 136u);
            }
            // The roll picture's yellow corner and the skin's last row show
            // only on a rectangular window.
            for (const platform::Point p : {platform::Point{0, 0}, platform::Point{198, 199}})
                EXPECT_EQ(window.pixel(p.x, p.y) == 0xFFFF00u, !c.shaped) << p.x << "," << p.y;
            system.requestClose(window);
        });
        EXPECT_EQ(runTumbalo(system), 0);
        EXPECT_TRUE(looked);
    }
}

} // namespace

namespace forms {

std::span<const ResourceEntry> embeddedResources() {
    return table;
}

} // namespace forms
