// The monitors' rectangles on the virtual screen, from EnumDisplayMonitors,
// the primary monitor first; when the system lists none, the primary
// screen's size.  Their work areas come from the same list (rcWork: the
// monitor less the taskbar and docked bars).
#include "platform/win32/Internal.h"

namespace platform::win32 {

namespace {

struct Listing {
    std::vector<Rect> out;
    bool workAreas = false;
};

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        Listing& listing = *reinterpret_cast<Listing*>(list);
        std::vector<Rect>& out = listing.out;
        const RECT& r = listing.workAreas ? info.rcWork : info.rcMonitor;
        const Rect rect{r.left, r.top, r.right, r.bottom};
        if (info.dwFlags & MONITORINFOF_PRIMARY)
            out.insert(out.begin(), rect);
        else
            out.push_back(rect);
    }
    return TRUE;
}

} // namespace

namespace {

std::vector<Rect> listMonitors(bool workAreas) {
    Listing listing;
    listing.workAreas = workAreas;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&listing));
    if (listing.out.empty())
        listing.out.push_back({0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
    return listing.out;
}

} // namespace

std::vector<Rect> Win32Platform::monitors() const {
    return listMonitors(false);
}

std::vector<Rect> Win32Platform::workAreas() const {
    return listMonitors(true);
}

} // namespace platform::win32
