// ErrorDisplay: how an error reaches the user, with the loop running and
// before it runs.
//
// - The default error display (showError): an error that escapes a handler,
//   a tick or OnCreate is shown in a stop box titled with the application's
//   Title, owned by the active form (else the main form) while that shows,
//   and modal to the whole application: every press in progress ends and the
//   other windows are disabled until it is dismissed.  The window system's
//   own box is used where it has one (it runs its own modal loop), else the
//   layer's StopBox in the application's modal loop.  Then the loop goes on.
// - The fatal start-up report (showFatalError): an error that stops the
//   program before its loop runs, in a stop box titled "Application Error";
//   it needs no form and no application object, and runs the bare event
//   loop until the box is dismissed.
//
// Either way, without any font no box can show the error: it goes on, as a
// platform::NoFontError, to the program's end, which reports it there.
#pragma once

#include <exception>

namespace platform {
class Platform;
}

namespace forms {

class TApplication;

// The default error display for `error`; returns once it was dismissed.
void showError(TApplication& application, const std::exception& error);

// The report of an error that stops the program before its loop runs: a stop
// box titled "Application Error" with the error's message (the window
// system's own where it has one).  Returns when the user dismisses it; needs
// no form and no application object.  Where no font can be had for the box,
// throws platform::NoFontError carrying the report.
void showFatalError(platform::Platform& platform, const std::exception& error);

} // namespace forms
