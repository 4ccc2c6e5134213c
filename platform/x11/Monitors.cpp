// The desktop's layout: the monitors' rectangles on the screen, from RandR's
// monitor list (RandR 1.5); without it, or when it lists none, the whole
// screen is one monitor.  Their work areas: each monitor cut to the window
// manager's _NET_WORKAREA of the current desktop (one rectangle for the
// whole screen), or the monitor itself without one.  And what the window
// manager supports (_NET_SUPPORTED).
//
// All of it is asked for at once, through XCB, in one round trip, once per
// turn of the loop (the calls of one placement or one showing share it);
// RandR's extension query goes out with the first ones at start-up.
#include "platform/x11/Internal.h"

#include <cstdlib>
#include <sys/uio.h>
#include <xcb/randr.h>
#include <xcb/xcbext.h>

namespace platform::x11 {

namespace {

// The 32-bit items of a property reply; empty without the property.
std::vector<std::uint32_t> items(xcb_connection_t* connection, xcb_get_property_cookie_t cookie,
                                 xcb_atom_t type) {
    std::vector<std::uint32_t> out;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->type == type && reply->format == 32) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            out.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    return out;
}

// RandR's GetMonitors request with its three bytes of padding zeroed:
// libxcb-randr's own xcb_randr_get_monitors (1.15) leaves them as they lie
// on the stack, and they go to the server so.
xcb_randr_get_monitors_cookie_t getMonitors(xcb_connection_t* connection, xcb_window_t window) {
    static const xcb_protocol_request_t protocol{2, &xcb_randr_id, XCB_RANDR_GET_MONITORS, 0};
    xcb_randr_get_monitors_request_t request{};
    request.window = window;
    request.get_active = 1;
    // The two parts before the request are xcb_send_request's own.
    iovec parts[4]{};
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    parts[3].iov_len = -sizeof request & 3;
    return {xcb_send_request(connection, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
}

} // namespace

void X11Platform::prefetchRandrData() {
    xcb_prefetch_extension_data(xcb_, &xcb_randr_id);
}

const X11Platform::DesktopLayout& X11Platform::desktopLayout() const {
    if (layout_)
        return *layout_;
    DesktopLayout& layout = layout_.emplace();
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(xcb_, &xcb_randr_id);
    const bool hasRandr = randr != nullptr && randr->present;
    xcb_randr_get_monitors_cookie_t monitors{};
    if (hasRandr)
        monitors = getMonitors(xcb_, root_);
    auto ask = [&](Atom atom, xcb_atom_t type, std::uint32_t length) {
        return xcb_get_property(xcb_, 0, root_, xcb_atom_t(atom), type, 0, length);
    };
    const auto supported = ask(atoms_.NET_SUPPORTED, XCB_ATOM_ATOM, 4096);
    const auto area = ask(atoms_.NET_WORKAREA, XCB_ATOM_CARDINAL, 1024);
    const auto desktop = ask(atoms_.NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 1);
    if (hasRandr) {
        // A server before RandR 1.5 answers with an error: no list then.
        xcb_generic_error_t* error = nullptr;
        if (xcb_randr_get_monitors_reply_t* reply =
                xcb_randr_get_monitors_reply(xcb_, monitors, &error)) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t& m = *it.data;
                if (m.width > 0 && m.height > 0)
                    layout.monitors.push_back({m.x, m.y, m.x + m.width, m.y + m.height});
            }
            std::free(reply);
        }
        std::free(error);
    }
    if (layout.monitors.empty()) {
        layout.monitors.push_back(
            {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)});
    }
    for (std::uint32_t atom : items(xcb_, supported, XCB_ATOM_ATOM))
        layout.supported.push_back(Atom(atom));
    const std::vector<std::uint32_t> work = items(xcb_, area, XCB_ATOM_CARDINAL);
    const std::vector<std::uint32_t> current = items(xcb_, desktop, XCB_ATOM_CARDINAL);
    const std::size_t at = 4 * std::size_t(current.empty() ? 0 : current[0]);
    layout.workAreas = layout.monitors;
    if (work.size() >= at + 4) {
        const Rect whole{int(work[at]), int(work[at + 1]), int(work[at] + work[at + 2]),
                         int(work[at + 1] + work[at + 3])};
        for (Rect& monitor : layout.workAreas) {
            const Rect common = monitor.intersection(whole);
            if (!common.empty())
                monitor = common;
        }
    }
    return layout;
}

std::vector<Rect> X11Platform::monitors() const {
    return desktopLayout().monitors;
}

std::vector<Rect> X11Platform::workAreas() const {
    return desktopLayout().workAreas;
}

bool X11Platform::windowManagerSupports(Atom atom) const {
    const std::vector<Atom>& supported = desktopLayout().supported;
    return std::find(supported.begin(), supported.end(), atom) != supported.end();
}

} // namespace platform::x11
