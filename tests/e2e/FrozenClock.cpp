// A wall clock frozen for one program under 32-bit Wine, preloaded into the
// Wine process (LD_PRELOAD).  Wine takes the time of day from the host's
// CLOCK_REALTIME or CLOCK_REALTIME_COARSE through glibc's 64-bit-time entry
// __clock_gettime64; this answers both with the second given in
// TUMBALO_E2E_FROZEN_UTC (seconds since the epoch, no fraction), so the
// program seeds its die from a known time of day.  Every other clock, by
// which Wine times its waits and its timers, runs on.
//
// Built for i386 with -nostdlib and no header: it needs only dlsym and
// getenv, which the process's own C library gives it at run time.
extern "C" {

using ClockId = int;
struct Timespec64 {
    long long seconds;
    long long nanoseconds;
};

void* dlsym(void* handle, const char* name);
char* getenv(const char* name);

// Wine's threads may ask at once, the first time too: each caller that finds
// nothing published works the answer out itself (the same every time) and
// publishes the frozen second before the real clock, so whoever finds the
// real clock finds the frozen second whole beside it.
using Real = int (*)(ClockId, Timespec64*);
static Real publishedReal = nullptr;
static long long publishedFrozen = -1;

int __clock_gettime64(ClockId clock, Timespec64* time) {
    Real real = __atomic_load_n(&publishedReal, __ATOMIC_ACQUIRE);
    long long frozen;
    if (real == nullptr) {
        frozen = -1;
        if (const char* text = getenv("TUMBALO_E2E_FROZEN_UTC")) {
            frozen = 0;
            for (; *text >= '0' && *text <= '9'; ++text)
                frozen = frozen * 10 + (*text - '0');
        }
        void* const next = reinterpret_cast<void*>(-1L); // RTLD_NEXT
        real = reinterpret_cast<Real>(dlsym(next, "__clock_gettime64"));
        __atomic_store_n(&publishedFrozen, frozen, __ATOMIC_RELAXED);
        __atomic_store_n(&publishedReal, real, __ATOMIC_RELEASE);
    } else {
        frozen = __atomic_load_n(&publishedFrozen, __ATOMIC_RELAXED);
    }
    const int result = real(clock, time);
    constexpr ClockId Realtime = 0, RealtimeCoarse = 5;
    if (result == 0 && frozen >= 0 && (clock == Realtime || clock == RealtimeCoarse)) {
        time->seconds = frozen;
        time->nanoseconds = 0;
    }
    return result;
}

} // extern "C"
