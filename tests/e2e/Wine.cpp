/*
 * Runs Windows programs under Wine in a scratch prefix that the whole test process shares. The
 * first call of winePrefix() starts the Wine server and sets the prefix up; suites and probes are
 * then started through desktop() with the prefix's environment, and their exit code and output are
 * collected. Wine's own tools go through runToEnd() instead, which reports just success or
 * failure.
 */
#include "tests/e2e/Wine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>

namespace e2e {

namespace {

// Runs a Wine tool to its end, up to `seconds`; false if it failed or ran on.
bool runToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
              double seconds) {
    pid_t pid = spawnQuietly(argv, environment);
    int status = -1;
    // waitpid gives 0 while the tool runs and its pid once it has ended, which also reaps it. Only
    // a tool that ran on is therefore left for stopChild().
    const bool ended = waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
        stopChild(pid);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

WinePrefix::WinePrefix(const std::string& display) {
    char pattern[] = "/tmp/tumbalo-wine-XXXXXX";
    if (!mkdtemp(pattern)) {
        throw std::runtime_error("cannot make a folder for the Wine prefix");
    }
    folder_ = pattern;
    environment_ = {"WINEPREFIX=" + folder_, "WINEARCH=win32", "WINEDEBUG=-all",
                    // Wine adds no menu entries for what it runs and installs neither its
                    // .NET nor its HTML engine.
                    "WINEDLLOVERRIDES=winemenubuilder.exe=d;mscoree=d;mshtml=d"};
    // DISPLAY goes into a copy, so environment() hands out the prefix's settings without it.
    std::vector<std::string> withDisplay = environment_;
    withDisplay.push_back("DISPLAY=" + display);
    // In the foreground the server does not fork away, so server_ is the pid of the server itself
    // and the destructor can stop it.
    server_ = spawnQuietly({"wineserver", "--foreground", "--persistent"}, withDisplay);
    if (!runToEnd({"wineboot", "--init"}, withDisplay, 180)) {
        throw std::runtime_error("wineboot could not make the prefix " + folder_);
    }
}

// The prefix's processes end first, then the server, and the folder goes only when nothing should
// be writing to it any more.
WinePrefix::~WinePrefix() {
    runToEnd({"wineserver", "--kill"}, environment_, 30);
    stopChild(server_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool WinePrefix::setRegistryValue(const std::string& key, const std::string& name,
                                  const std::string& type, const std::string& data) {
    std::vector<std::string> command{"wine", "reg", "add", key};
    if (name.empty()) {
        command.push_back("/ve");
    } else {
        command.insert(command.end(), {"/v", name});
    }
    // /f overwrites an existing value without asking; reg would otherwise wait for an answer.
    command.insert(command.end(), {"/t", type, "/d", data, "/f"});
    return runToEnd(command, environment_, 120);
}

std::string WinePrefix::recordOpenedAddresses() {
    for (const char* scheme : {"https", "mailto"}) {
        // Opening mailto:a@b adds the line [mailto:a@b]. The closing bracket also keeps cmd from
        // reading a digit at the address's end as a handle number for >>.
        if (!setRegistryValue(std::string("HKCR\\") + scheme + "\\shell\\open\\command", "",
                              "REG_SZ",
                              "C:\\windows\\system32\\cmd.exe /c echo [%1]>>C:\\links.txt"))
            return {};
    }
    // The prefix's drive C: as the host sees it. The file appears with the first address opened.
    return folder_ + "/drive_c/links.txt";
}

WinePrefix& winePrefix() {
    // Made after the desktop, so ended before it: Wine's processes use its
    // X server to the last.
    static std::unique_ptr<WinePrefix> prefix = std::make_unique<WinePrefix>(desktop().display());
    return *prefix;
}

std::vector<std::string> frozenClock(std::time_t utc) {
    return {"LD_PRELOAD=" TUMBALO_FROZEN_CLOCK, "TUMBALO_E2E_FROZEN_UTC=" + std::to_string(utc)};
}

std::string besideTheProgram(const std::string& executable) {
    return (std::filesystem::path(TUMBALO_WINDOWS_PROGRAM).parent_path() / executable).string();
}

void runWindowsSuite(const std::string& executable) {
    const std::string suite = besideTheProgram(executable);
    ASSERT_TRUE(std::filesystem::exists(suite))
        << suite << " is missing: scripts/build-windows --test builds it";
    auto program = desktop().start("wine", {suite}, winePrefix().environment());
    const auto code = program->waitForExit(240);
    std::string report;
    for (const std::string& line : program->lines())
        report += line + "\n";
    // A suite still running after 240 seconds has no exit code, which differs from 0 and so fails
    // too.
    EXPECT_EQ(code, 0) << report << program->errors();
}

// A missing probe program gives no exit code and the reason as the line, so the caller's own check
// can show it.
ProbeAnswer probe(const char* command, const char* windowClass) {
    const std::string path = besideTheProgram("win32_probe.exe");
    if (!std::filesystem::exists(path))
        return {std::nullopt, path + " is missing: scripts/build-windows --test builds it"};
    auto program =
        desktop().start("wine", {path, command, windowClass}, winePrefix().environment());
    ProbeAnswer answer{program->waitForExit(), ""};
    if (const std::vector<std::string> lines = program->lines(); !lines.empty())
        answer.line = lines.front();
    if (!answer.line.empty() && answer.line.back() == '\r') // Wine's console ends lines so
        answer.line.pop_back();
    return answer;
}

} // namespace e2e
