// Where windows go: pure functions on screen rectangles, shared by the forms
// and the stop box.
//
// A window is placed by its outer rectangle (the frame included).  Its
// monitor is the one holding most of it, or the nearest one when none holds
// any of it.  A window the program places (at its designed place, centred,
// or moved onto another monitor) is then kept on its monitor's work area
// (the monitor less the desktop's panels): a window that lies wholly inside
// stays where it is, any other moves the least that brings it wholly inside,
// and along an edge where it cannot fit its left or top edge goes to the
// work area's.
#pragma once

#include "platform/Platform.h"

#include <cstddef>
#include <optional>
#include <span>

namespace forms::placement {

// The index of `r`'s monitor in `monitors`; no value when there is none.
std::optional<std::size_t> monitorOf(std::span<const platform::Rect> monitors,
                                     const platform::Rect& r);

// The top-left corner of `size` centred on `over`.
platform::Point centred(platform::Size size, const platform::Rect& over);

// The top-left corner of `r` moved from monitor `from` onto `to`: the same
// offset from the top-left corner, pulled back inside the right and bottom
// edges.
platform::Point movedOnto(const platform::Rect& r, const platform::Rect& from,
                          const platform::Rect& to);

// The top-left corner of `r` kept on the work area `area`, by the rule above.
platform::Point keptOn(const platform::Rect& r, const platform::Rect& area);

// The largest whole factor from 1 to `wanted` at which a window of `size`
// fits inside `area`; 1 when none does.
int fittingFactor(platform::Size size, const platform::Rect& area, int wanted);

// The client size of a window of `client` inside `frame`, cut down where it
// must be so that the whole window fits inside `area` (never below 0).
platform::Size fittedClient(platform::Size client, const platform::Edges& frame,
                            const platform::Rect& area);

// The work area of `r`'s monitor on `system`; no value without monitors.
std::optional<platform::Rect> workAreaOf(const platform::Platform& system, const platform::Rect& r);

// keptOn() on the work area, among `workAreas`, of `r`'s monitor; `r`'s own
// corner when there are none.
platform::Point keptOnAreas(const platform::Rect& r, std::span<const platform::Rect> workAreas);

// keptOn() on the work area of `r`'s monitor.
platform::Point keptOnScreen(const platform::Platform& system, const platform::Rect& r);

// A form's first place: `designed` (its outer rectangle at its designed
// place) or, when `centre` and there are monitors, centred on the first
// one; kept on its work area either way.
platform::Point firstPlace(const platform::Rect& designed, bool centre,
                           std::span<const platform::Rect> monitors,
                           std::span<const platform::Rect> workAreas);

// Where a form at `r` goes to follow the monitor of the form at `anchor`
// (the first monitor when no form is followed): onto it by movedOnto(); no
// value when it stands there already or the desktop has one monitor.  The
// place it goes to is then to be kept on the screen.
std::optional<platform::Point> followed(const platform::Rect& r,
                                        const std::optional<platform::Rect>& anchor,
                                        std::span<const platform::Rect> monitors);

} // namespace forms::placement
