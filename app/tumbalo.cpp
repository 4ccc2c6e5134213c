// The program entry: connects to the window system and runs the program on it
// (StartUp.h), whose exit code ends the process.  The backend is the build's:
// Win32 on Windows (a GUI-subsystem program; MinGW's start-up code calls
// main there too), X11 elsewhere.
//
// Without a window system there is nobody to show a box to, so on X11 the
// message goes to standard error, exit code 1; on Windows the system's own
// message box can still say it.  The program reads no arguments and writes
// nothing.

#include "app/StartUp.h"

#if defined(_WIN32)
#include "platform/win32/Win32.h"
#else
#include "platform/x11/X11.h"
#endif

#include <cstdio>
#include <exception>
#include <memory>

int main() {
    std::unique_ptr<platform::Platform> system;
    try {
#if defined(_WIN32)
        system = platform::win32::createPlatform();
#else
        system = platform::x11::createPlatform();
#endif
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tumbalo: %s\n", error.what());
#if defined(_WIN32)
        platform::win32::showStartFailure("Application Error", error.what());
#endif
        return 1;
    }
    return runTumbalo(*system);
}
