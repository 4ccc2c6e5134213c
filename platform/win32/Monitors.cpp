// The monitors' rectangles on the virtual screen, from EnumDisplayMonitors,
// the primary monitor first; when the system lists none, the primary
// screen's size.
#include "platform/win32/Internal.h"

namespace platform::win32 {

namespace {

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        auto& out = *reinterpret_cast<std::vector<Rect>*>(list);
        const RECT& r = info.rcMonitor;
        const Rect rect{r.left, r.top, r.right, r.bottom};
        if (info.dwFlags & MONITORINFOF_PRIMARY) {
            out.insert(out.begin(), rect);
        } else {
            out.push_back(rect);
        }
    }
    return TRUE;
}

} // namespace

std::vector<Rect> Win32Platform::monitors() const {
    std::vector<Rect> out;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&out));
    if (out.empty()) {
        out.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    }
    return out;
}

} // namespace platform::win32
