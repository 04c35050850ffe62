// Preloaded into a program (LD_PRELOAD): the monotonic clock cannot be read, as the program
// reports it, so that its failure line can be seen. Every other clock reads as before.
#include <dlfcn.h>

#include <cerrno>
#include <ctime>

extern "C" int clock_gettime(clockid_t clock, timespec* now)
{
    if (clock == CLOCK_MONOTONIC) {
        errno = EINVAL;
        return -1;
    }
    using ClockGetTime = int (*)(clockid_t, timespec*);
    static const auto next = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return next(clock, now);
}
