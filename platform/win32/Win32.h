// The Windows backend's factory; the only header of platform/win32/ that
// code outside it includes.  Everything Windows stays behind it.
#pragma once

#include "platform/Platform.h"

#include <memory>
#include <string_view>

namespace platform::win32 {

// Registers the window class and makes the hidden window that carries the
// timers.  Throws std::runtime_error, naming what failed, when the system
// refuses either.
std::unique_ptr<platform::Platform> createPlatform();

// Tells the user why the program cannot start when there is no platform to
// show it with: a message box of the system's own, titled `title`.
void showStartFailure(std::string_view title, std::string_view message);

} // namespace platform::win32
