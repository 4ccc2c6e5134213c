// Start-up and shutdown of the program on a given window system: app/'s
// entry runs it on X11, the tests on the headless backend.
#pragma once

#include "platform/Platform.h"

// Initialises the application, sets its title, creates the die window (the
// main window, which rolls once by itself) and the hidden About dialog, and
// runs the event loop until the die window closes: exit code 0.  An error
// before the loop runs, such as a damaged layout or picture, is fatal: the
// "Application Error" box with the error's message, exit code 1.
int runTumbalo(platform::Platform& system);
