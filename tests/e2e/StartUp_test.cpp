// The built program started in the ways a session or a user may start it:
// with standard descriptors closed.
//
// Closed descriptors: the program is started through the shell, which
// closes some of descriptors 0 to 2 and then runs it in its own place (the
// same process); the desktop's Xft.dpi is no density, so the program writes
// a warning to standard error as it starts.  It must show its window, draw
// the ball, hold /dev/null where it was started without a descriptor, and
// end on the window manager's close with exit code 0.
#include "tests/e2e/Assets.h"
#include "tests/e2e/Desktop.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Left = 356, Top = 219;
constexpr std::array<int, 2> Ball{100, 170};

// ---- Closed descriptors ------------------------------------------------------

struct ClosedDescriptors {
    const char* name;
    const char* redirections; // the shell's, before it runs the program
    std::vector<int> closed;
};

void PrintTo(const ClosedDescriptors& c, std::ostream* out) {
    *out << c.name;
}

class StartedWithout : public ::testing::TestWithParam<ClosedDescriptors> {};

TEST_P(StartedWithout, ShowsTheDieHoldsDevNullInTheirPlaceAndEndsWithZero) {
    const ClosedDescriptors& c = GetParam();
    e2e::Desktop& desktop = e2e::desktop();
    desktop.setResources("Xft.dpi:\tnone\n");
    auto program = desktop.start(
        "/bin/sh", {"-c", std::string("exec \"$0\" ") + c.redirections, TUMBALO_PROGRAM});
    const unsigned long window = desktop.findWindow(program->pid());
    ASSERT_NE(window, 0u) << "no die window; exit " << program->waitForExit(0).value_or(-1);
    const std::uint32_t ball = e2e::asset("skin.png").at(Ball[0], Ball[1]) & 0xFFFFFF;
    EXPECT_TRUE(
        e2e::waitUntil([&] { return desktop.pixel(Left + Ball[0], Top + Ball[1]) == ball; }));
    for (int fd : c.closed) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(
            "/proc/" + std::to_string(program->pid()) + "/fd/" + std::to_string(fd), error);
        EXPECT_EQ(target.string(), "/dev/null") << "descriptor " << fd;
    }
    desktop.requestClose(window);
    EXPECT_EQ(program->waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , StartedWithout,
    ::testing::Values(ClosedDescriptors{"StandardError", "2>&-", {2}},
                      ClosedDescriptors{"StandardInputAndOutput", "<&- >&-", {0, 1}},
                      ClosedDescriptors{"AllThree", "<&- >&- 2>&-", {0, 1, 2}}),
    [](const ::testing::TestParamInfo<ClosedDescriptors>& p) { return std::string(p.param.name); });

} // namespace
