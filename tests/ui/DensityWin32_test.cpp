// Both windows of the program on the Windows backend, in this process, under
// Wine on the end-to-end tests' X server (or on Windows itself), told that
// their monitor's density changed the way the system tells them:
// WM_DPICHANGED with the new density and a suggested rectangle, sent on the
// window's own thread.  Wine 8 gives every monitor the one density of its
// LogPixels setting and never sends the message itself, so the test sends
// it, as the system does when a window is moved between monitors.  What it
// checks is the system's own account of the window: its rectangle, its
// client area and its region.
#include "forms/Scale.h"
#include "platform/win32/Win32.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <windows.h>

namespace {

struct Rect {
    long left, top, right, bottom;
    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top;
}

// The visible window of this thread with a caption, or without.
struct Search {
    bool decorated;
    HWND found = nullptr;
};

BOOL CALLBACK pickWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (IsWindowVisible(window) && ((style & WS_CAPTION) == WS_CAPTION) == search.decorated) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

HWND threadWindow(bool decorated) {
    Search search{decorated};
    EnumThreadWindows(GetCurrentThreadId(), pickWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Rect outer(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

Rect client(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The window's region, its rectangles as the system keeps them.
std::vector<Rect> region(HWND window) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    std::vector<Rect> rects;
    if (GetWindowRgn(window, rgn) != ERROR) {
        const DWORD size = GetRegionData(rgn, 0, nullptr);
        std::vector<char> bytes(size);
        auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
        if (size != 0 && GetRegionData(rgn, size, data) == size) {
            const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i)
                rects.push_back({r[i].left, r[i].top, r[i].right, r[i].bottom});
        }
    }
    DeleteObject(rgn);
    return rects;
}

std::vector<Rect> doubled(const std::vector<Rect>& rects) {
    std::vector<Rect> big;
    for (const Rect& r : rects)
        big.push_back({2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom});
    return big;
}

// The system's message: the density in both halves of wParam, the
// suggested outer rectangle behind lParam.
void densityChanged(HWND window, int pixelsPerInch, RECT suggested) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(pixelsPerInch, pixelsPerInch),
                 reinterpret_cast<LPARAM>(&suggested));
}

class OnANewDensity : public ::testing::Test {
protected:
    void SetUp() override {
        application->Initialize();
        application->Title = "Tumbalo";
        application->CreateForm(MainForm);
        application->CreateForm(AboutForm);
        MainForm->Show();
    }
    void TearDown() override { application.reset(); }

    std::unique_ptr<platform::Platform> system = platform::win32::createPlatform();
    std::unique_ptr<forms::TApplication> application =
        std::make_unique<forms::TApplication>(*system);
};

// The die window at twice the density: the suggested top-left, twice its
// size (the whole factor, not the system's suggested size), every rectangle
// of its region doubled; and back.
TEST_F(OnANewDensity, TheDieWindowTakesTheSuggestedPlaceAndTheWholeFactor) {
    HWND die = threadWindow(false);
    ASSERT_NE(die, nullptr);
    const Rect before = outer(die);
    const std::vector<Rect> shape = region(die);
    ASSERT_EQ(before.right - before.left, 199);
    ASSERT_FALSE(shape.empty());

    // A suggestion whose size is not the whole factor's.
    densityChanged(die, 192, {300, 200, 300 + 401, 200 + 397});
    EXPECT_EQ(outer(die), (Rect{300, 200, 300 + 398, 200 + 400}));
    EXPECT_EQ(region(die), doubled(shape));
    EXPECT_EQ(MainForm->PixelsPerInch, 192);

    densityChanged(die, 96, {before.left, before.top, before.left + 1, before.top + 1});
    EXPECT_EQ(outer(die), before);
    EXPECT_EQ(region(die), shape);
}

// The About dialog at twice the density: the suggested top-left, and the
// client area its form makes from the layout's (241 x 200 outside a frame
// of 4, 23, 4, 4) by the ratio of its text heights; back at 96, the
// layout's client area.
TEST_F(OnANewDensity, TheAboutDialogTakesTheSuggestedPlaceAndItsOwnClientSize) {
    AboutForm->Show();
    HWND about = threadWindow(true);
    ASSERT_NE(about, nullptr);
    const Rect before = outer(about);
    constexpr Rect Designed{0, 0, 233, 173};

    densityChanged(about, 192, {100, 50, 900, 700});
    const Rect after = outer(about);
    EXPECT_EQ(after.left, 100);
    EXPECT_EQ(after.top, 50);
    const int textHeight = AboutForm->TextHeight;
    EXPECT_GT(textHeight, 13);
    EXPECT_EQ(client(about), (Rect{0, 0, forms::mulDiv(Designed.right, textHeight, 13),
                                   forms::mulDiv(Designed.bottom, textHeight, 13)}));
    EXPECT_EQ(long(AboutForm->ClientWidth), client(about).right);
    EXPECT_EQ(AboutForm->buttonOK->Glyph->width, 2 * 36);

    densityChanged(about, 96, {before.left, before.top, before.left + 1, before.top + 1});
    EXPECT_EQ(client(about), Designed);
    EXPECT_EQ(AboutForm->TextHeight, 13);
    EXPECT_EQ(AboutForm->buttonOK->Glyph->width, 36);
}

} // namespace
