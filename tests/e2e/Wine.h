// Windows programs under 32-bit Wine on the rig's X server.
//
// A WinePrefix is a fresh Wine prefix of its own (a scratch folder), for
// one X display: its wineserver is started persistent and in the
// foreground, as a child of the test, and the prefix is warmed with
// wineboot before any program runs.  Otherwise Wine's service processes,
// started by the first program, would hold that program's output pipes open
// and CTest would wait for them for ever; a fresh prefix takes some 8 s.
// Programs start through Desktop::start with environment() added.  At the
// end the prefix's own processes are ended through its wineserver
// (wineserver -k, which knows them by their connection to it), the server
// by its PID, and the folder is removed.  winePrefix() gives one per test
// process, on desktop()'s display.
//
// runWindowsSuite() runs a suite built for Windows in the prefix, probe()
// asks the probe program of the Windows build about a window.
// frozenClock() is what a program needs to see a wall clock frozen at a
// given second (tests/e2e/FrozenClock.cpp): Wine reads the time of day from
// the host, so the clock is frozen there, for the one process.
#pragma once

#include "tests/e2e/Desktop.h"

#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace e2e {

class WinePrefix {
public:
    explicit WinePrefix(const std::string& display);
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    // WINEPREFIX, WINEARCH, WINEDEBUG and WINEDLLOVERRIDES for a program
    // started in this prefix.
    const std::vector<std::string>& environment() const { return environment_; }
    const std::string& folder() const { return folder_; }
    // Sets a value of a registry key of the prefix (reg add), the key's
    // default value when `name` is empty; false if Wine's reg could not.
    bool setRegistryValue(const std::string& key, const std::string& name, const std::string& type,
                          const std::string& data);
    // Makes the prefix's shell hand every web and mail address it opens to
    // a command that writes it, in brackets, as a line of the file whose
    // path this returns (cmd ends it with CR LF), instead of following it;
    // empty if Wine's reg could not.
    std::string recordOpenedAddresses();

private:
    std::string folder_;
    std::vector<std::string> environment_;
    pid_t server_ = -1;
};

WinePrefix& winePrefix();

// The environment that freezes a Wine program's wall clock at `utc`.
std::vector<std::string> frozenClock(std::time_t utc);

// A program of the Windows build, built beside its tumbalo.exe.
std::string besideTheProgram(const std::string& executable);
// Runs a GoogleTest suite built beside tumbalo.exe under Wine on desktop()'s
// server, in winePrefix(); fails the running test, with the suite's report,
// when the suite fails.
void runWindowsSuite(const std::string& executable);

// What win32_probe, built beside tumbalo.exe, says of the top-level window
// of window class `windowClass` (see tests/e2e/win32_probe.cpp), run as
// another program of the prefix: its exit code and its first line.
struct ProbeAnswer {
    std::optional<int> code;
    std::string line;
};
ProbeAnswer probe(const char* command, const char* windowClass);

} // namespace e2e
