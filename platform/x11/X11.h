// The X11 backend's factory; the only header of platform/x11/ that code
// outside it includes.  Everything X11 stays behind it.
#pragma once

#include "platform/Platform.h"

#include <memory>

namespace platform::x11 {

// Connects to the display named by $DISPLAY, after putting /dev/null in
// place of any of descriptors 0 to 2 the process was started without.
// Throws std::runtime_error, naming the display, when it cannot be opened
// or lacks what the backend needs (a TrueColor visual of 15 bits or more,
// and RENDER).
std::unique_ptr<platform::Platform> createPlatform();

} // namespace platform::x11
