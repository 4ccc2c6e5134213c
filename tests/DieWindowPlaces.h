// Where the die window's parts stand, for every test that points at them or
// reads them back, unit and end-to-end alike: the window's place on the
// screen and points in its client area, in pixels at 96 dpi, as its layout
// (ui/tumbalo1/tumbalo1.layout) and its artwork put them.
#pragma once

#include "platform/Platform.h"

#include <array>

namespace diewindow {

using platform::Point;

// The client area's upper-left corner on the screen, as designed.
inline constexpr Point WindowAt{356, 219};

// The roll picture, in the ball's upper-left corner.
inline constexpr Point RollPicture{20, 40};
// The three hot areas over the buttons painted on the rim.
inline constexpr Point CloseArea{184, 67};
inline constexpr Point MinimiseArea{166, 36};
inline constexpr Point InfoArea{136, 15};
// The uncovered ball below the pips.
inline constexpr Point Skin{100, 170};
// The slot-1 pip, where it lies over the roll picture.
inline constexpr Point Slot1{60, 52};

// The pip slots, slot 1 first: the upper-left corners of their 25x25
// pictures, and the pictures' middle pixels.
inline constexpr std::array<Point, 7> PipSlots{
    {{56, 48}, {120, 48}, {56, 88}, {88, 88}, {120, 88}, {56, 128}, {120, 128}}};
inline constexpr std::array<Point, 7> PipMiddles{
    {{68, 60}, {132, 60}, {68, 100}, {100, 100}, {132, 100}, {68, 140}, {132, 140}}};

} // namespace diewindow
