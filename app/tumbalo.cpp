// The program entry: connects to the window system and runs the program on it
// (StartUp.h), whose exit code ends the process.
//
// Without a window system there is nobody to show a box to, so the message
// goes to standard error, exit code 1.  The program reads no arguments and
// writes nothing.

#include "app/StartUp.h"
#include "platform/x11/X11.h"

#include <cstdio>
#include <exception>
#include <memory>

int main() {
    std::unique_ptr<platform::Platform> system;
    try {
        system = platform::x11::createPlatform();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tumbalo: %s\n", error.what());
        return 1;
    }
    return runTumbalo(*system);
}
