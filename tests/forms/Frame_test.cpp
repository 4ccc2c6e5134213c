// A form's outer size and the window manager's frame: the layouts' outer
// sizes count in the frame they were made with until the window system tells
// the real one, and a frame it tells as zero is zero.

#include "FormsFixture.h"

#include <cctype>
#include <string>

namespace formstest {
namespace {

constexpr std::string_view Sizeable = R"(
object Probe: TProbeForm
  Left = 10
  Top = 20
  Width = 241
  Height = 200
end
)";

struct FrameCase {
    const char* name;
    platform::Edges frame; // what the window manager draws
};

const FrameCase FrameCases[] = {
    {"a window manager that draws no frame", {0, 0, 0, 0}},
    {"a thin frame", {1, 1, 1, 1}},
    {"the layouts' own frame", {4, 23, 4, 4}},
    {"a wide frame", {6, 30, 6, 6}},
};

class Frame : public FormsTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frame, OuterSizeIsTheClientAreaAndTheFrameTheWindowSystemTells) {
    const platform::Edges frame = GetParam().frame;
    null.setFrame(frame);
    TProbeForm& f = probe(Sizeable);
    // No window yet, so no frame known: the outer size stands, the client
    // area is what the layouts' frame leaves.
    EXPECT_EQ(f.ClientWidth, 233);
    EXPECT_EQ(f.ClientHeight, 173);
    EXPECT_EQ(f.Width, 241);
    EXPECT_EQ(f.Height, 200);

    f.Show();
    null.runUntilIdle();
    ASSERT_EQ(windowOf(f).frameExtents(), frame);
    EXPECT_EQ(f.Width, f.ClientWidth + frame.left + frame.right);
    EXPECT_EQ(f.Height, f.ClientHeight + frame.top + frame.bottom);
}

std::string caseName(const ::testing::TestParamInfo<FrameCase>& c) {
    std::string name = c.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Frames, Frame, ::testing::ValuesIn(FrameCases), caseName);

} // namespace
} // namespace formstest
