// The program as a package installed it, on a private X server with
// openbox: it starts from its installed path and shows the die window.
// TUMBALO_INSTALLED_PROGRAM names the installed program; scripts/test sets it
// while the package is installed, and without it the test is skipped.
#include "forms/Region.h"
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(InstalledProgram, ShowsTheDieWindowAndClosesWithExitCodeZero) {
    const char* path = std::getenv("TUMBALO_INSTALLED_PROGRAM");
    if (path == nullptr || *path == '\0') {
        GTEST_SKIP() << "TUMBALO_INSTALLED_PROGRAM is not set: no installed program to test "
                        "(scripts/test sets it while the package is installed)";
    }
    e2e::Desktop& desktop = e2e::desktop();
    auto program = desktop.start(path);
    const unsigned long window = desktop.findWindow(program->pid());
    ASSERT_NE(window, 0u) << path << " showed no die window; stderr: " << program->errors();

    EXPECT_TRUE(desktop.viewable(window));
    EXPECT_EQ(desktop.textProperty(window, "WM_CLASS"), std::string("tumbalo\0Tumbalo\0", 16));
    EXPECT_EQ(desktop.size(window), (std::array<int, 2>{199, 200}));
    const auto stored = forms::decodeMask(e2e::readAsset("skin.mask"));
    ASSERT_TRUE(stored);
    std::vector<e2e::Box> expected;
    for (const forms::Rect& r : *stored)
        expected.push_back({r.left, r.top, r.width(), r.height()});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(desktop.shape(window, e2e::ShapeKind::Bounding), expected);

    desktop.requestClose(window);
    EXPECT_EQ(program->waitForExit(), 0);
    EXPECT_EQ(program->errors(), "");
}

} // namespace
