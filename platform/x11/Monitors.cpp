// The monitors' rectangles on the screen, from RandR's monitor list
// (XRRGetMonitors, RandR 1.5); without it, or when it lists none, the whole
// screen is one monitor.
#include "platform/x11/Internal.h"

#include <X11/extensions/Xrandr.h>

namespace platform::x11 {

std::vector<Rect> X11Platform::monitors() const {
    std::vector<Rect> out;
    int event = 0, error = 0, major = 0, minor = 0;
    if (XRRQueryExtension(display_, &event, &error) && XRRQueryVersion(display_, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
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
    return out;
}

} // namespace platform::x11
