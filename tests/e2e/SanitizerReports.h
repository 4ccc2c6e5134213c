// Faults the sanitizers find in the programs under test, as test failures.
//
// In the sanitizer build (TUMBALO_SANITIZE) a program that touches freed
// memory, overruns a buffer, meets undefined behaviour or leaks ends with
// a report on its standard error.  The rig hands every program's standard
// error here when it lets the program go, so a test that never looks at
// how the program ended still fails for such a report.  Kept apart from
// Desktop.cpp because GoogleTest and Xlib's macros do not mix.
#pragma once

#include <string>

namespace e2e {

// Fails the running test when `errors` holds an AddressSanitizer,
// LeakSanitizer or UndefinedBehaviorSanitizer report of `program`.
void failOnSanitizerReport(const std::string& program, const std::string& errors);

} // namespace e2e
