// Handing a target to the desktop shell: `xdg-open TARGET`, started with
// posix_spawnp and an argument vector (never through a shell, so nothing in
// the target is interpreted), not waited for.  The started children are
// reaped with waitpid(WNOHANG) from the event loop, so no signal handler
// and no process-wide SIGCHLD setting is needed.  A failure to start goes
// unnoticed, as the caller asks.
#include "platform/x11/Internal.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform::x11 {

void X11Platform::openTarget(std::string_view target) {
    std::string program = "xdg-open";
    std::string argument(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) {
        children_.push_back(pid);
    }
}

void X11Platform::reapChildren() {
    std::erase_if(children_, [](pid_t pid) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        return done == pid || done < 0;
    });
}

} // namespace platform::x11
