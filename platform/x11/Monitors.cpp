// The monitors' rectangles on the screen, from RandR's monitor list
// (XRRGetMonitors, RandR 1.5); without it, or when it lists none, the whole
// screen is one monitor.  Whether the server has the list is asked once; the
// list itself once per turn of the loop (the calls of one placement share
// it).  Their work areas: each monitor cut to the window
// manager's _NET_WORKAREA of the current desktop (one rectangle for the
// whole screen), or the monitor itself without one.
#include "platform/x11/Internal.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

namespace platform::x11 {

std::vector<Rect> X11Platform::monitors() const {
    if (monitors_) {
        return *monitors_;
    }
    if (!hasMonitorList_) {
        int event = 0, error = 0, major = 0, minor = 0;
        hasMonitorList_ = XRRQueryExtension(display_, &event, &error) &&
                          XRRQueryVersion(display_, &major, &minor) &&
                          (major > 1 || (major == 1 && minor >= 5));
    }
    std::vector<Rect> out;
    if (*hasMonitorList_) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(display_, root_, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = list[i];
                if (m.width > 0 && m.height > 0) {
                    out.push_back({m.x, m.y, m.x + m.width, m.y + m.height});
                }
            }
            XRRFreeMonitors(list);
        }
    }
    if (out.empty()) {
        out.push_back({0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)});
    }
    monitors_ = out;
    return out;
}

namespace {

// The CARDINALs of a root window property, empty without it.
std::vector<long> cardinals(Display* display, ::Window root, Atom atom) {
    std::vector<long> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, atom, 0, 1024, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && data != nullptr) {
        const long* values = reinterpret_cast<const long*>(data);
        out.assign(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    return out;
}

} // namespace

std::vector<Rect> X11Platform::workAreas() const {
    std::vector<Rect> out = monitors();
    const std::vector<long> area = cardinals(display_, root_, atoms_.NET_WORKAREA);
    const std::vector<long> desktop = cardinals(display_, root_, atoms_.NET_CURRENT_DESKTOP);
    const std::size_t at = 4 * std::size_t(desktop.empty() ? 0 : std::max(0L, desktop[0]));
    if (area.size() < at + 4)
        return out;
    const Rect work{int(area[at]), int(area[at + 1]), int(area[at] + area[at + 2]),
                    int(area[at + 1] + area[at + 3])};
    for (Rect& monitor : out) {
        const Rect common = monitor.intersection(work);
        if (!common.empty())
            monitor = common;
    }
    return out;
}

} // namespace platform::x11
