// Handing a target to the desktop shell: `xdg-open TARGET`, started with
// posix_spawnp and an argument vector (never through a shell, so nothing in
// the target is interpreted), not waited for.  The started children are
// reaped with waitpid(WNOHANG) from the event loop, which also polls a pidfd
// of each, so that it wakes when one ends: no signal handler and no
// process-wide SIGCHLD setting is needed.
//
// The caller hears of no failure and the dialog goes on as if the target had
// opened; but a user who clicks a link and sees nothing happen is owed a
// reason, so a handler that cannot be started, or that ends in failure, is
// reported on standard error with the target it was given.
#include "platform/x11/Internal.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::x11 {

namespace {

// What xdg-open's exit statuses mean, from its manual.
const char* xdgOpenFailure(int status) {
    switch (status) {
    case 1:
        return "error in its command line";
    case 2:
        return "the file does not exist";
    case 3:
        return "no program to open it with";
    case 4:
        return "the program to open it with failed";
    default:
        return "failed";
    }
}

} // namespace

// xdg-open shows no window of its own for the owner to own.
void X11Platform::openTarget(std::string_view target, platform::Window*) {
    std::string program = "xdg-open";
    std::string argument(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        std::fprintf(stderr, "tumbalo: cannot open \"%s\": cannot start xdg-open: %s\n",
                     argument.c_str(), std::strerror(error));
        return;
    }
    // Without a pidfd (an old kernel) the loop looks again now and then.
    // Through syscall(): Debian 12's <sys/pidfd.h> declares pidfd_open
    // without C linkage.
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0)
        fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    children_.push_back({pid, pidfd, std::move(argument)});
}

void X11Platform::reapChildren() {
    std::erase_if(children_, [](const Child& child) {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == 0)
            return false;
        if (done == child.pid && WIFEXITED(status) && WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "tumbalo: cannot open \"%s\": xdg-open: %s (exit status %d)\n",
                         child.target.c_str(), xdgOpenFailure(WEXITSTATUS(status)),
                         WEXITSTATUS(status));
        else if (done == child.pid && WIFSIGNALED(status))
            std::fprintf(stderr, "tumbalo: cannot open \"%s\": xdg-open ended by %s\n",
                         child.target.c_str(), strsignal(WTERMSIG(status)));
        if (child.pidfd >= 0)
            close(child.pidfd);
        return true;
    });
}

} // namespace platform::x11
