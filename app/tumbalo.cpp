// The program entry: brings the application up, creates its two windows, runs
// the event loop until the die window closes, and ends the process.
//
// Start-up in order: connect to the window system, initialise the
// application, set its title, create the die window (the main window, which
// rolls once by itself) and the hidden About dialog, run the loop.  An error
// before the loop runs is fatal: the "Application Error" box, exit code 1.
// Without a window system there is nobody to show a box to, so the message
// goes to standard error.  The program reads no arguments and writes nothing.

#include "forms/Forms.h"
#include "platform/x11/X11.h"
#include "ui/tumbalo1/tumbalo1.h"
#include "ui/tumbaloAbout/tumbaloAbout.h"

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

    forms::TApplication application(*system);
    try {
        forms::Application->Initialize();
        forms::Application->Title = "Tumbalo";
        forms::Application->CreateForm(MainForm);
        forms::Application->CreateForm(AboutForm);
    } catch (const std::exception& error) {
        forms::showFatalError(*system, error);
        return 1;
    }
    forms::Application->Run();
    return 0;
}
