// Preloaded into a program (LD_PRELOAD) to refuse it every new thread, as a
// limit on a user's processes does: pthread_create fails with EAGAIN.  Each
// refusal is noted by a line in the file that TUMBALO_E2E_REFUSALS names,
// so that a test can wait for the program to have asked.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

extern "C" int pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
    if (const char* path = std::getenv("TUMBALO_E2E_REFUSALS")) {
        const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (file >= 0) {
            const char line[] = "refused\n";
            (void)!write(file, line, sizeof line - 1);
            close(file);
        }
    }
    return EAGAIN;
}
