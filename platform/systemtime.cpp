#include "systemtime.h"

#include "failure.h"

#if defined(_WIN32)
#include <windows.h>

SystemTimeFunction BindSystemTime()
{
    // Looked up at run time, so the program has no link-time import of winmm.
    HMODULE winmm = LoadLibraryA("winmm.dll");
    FARPROC found = winmm ? GetProcAddress(winmm, "timeGetSystemTime") : nullptr;
    if (!found)
        ReportFailure("timeGetSystemTime not found in winmm.dll");
    return reinterpret_cast<SystemTimeFunction>(reinterpret_cast<void*>(found));
}

std::int64_t MonotonicMicroseconds()
{
    static const LONGLONG perSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency); // never fails on Windows XP and later
        return frequency.QuadPart;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::int64_t>(now.QuadPart / perSecond * 1000000 + now.QuadPart % perSecond * 1000000 / perSecond);
}

#else
#include <ctime>

// A record that holds the two fields the count reads and writes is enough.
static std::uint32_t SYSTEM_TIME_CALL MonotonicSystemTime(TimeRequest* request, std::uint32_t recordSize)
{
    if (recordSize < offsetof(TimeRequest, rest) || request->formatCode != TimeFormatMilliseconds)
        return 1;
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        ReportFailure("the monotonic clock cannot be read");
    // Milliseconds since boot, kept to 32 bits so that the count wraps as the timer's does.
    auto milliseconds = static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u
                                                   + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
    request->milliseconds = static_cast<std::int32_t>(milliseconds);
    return 0;
}

SystemTimeFunction BindSystemTime()
{
    return MonotonicSystemTime;
}

std::int64_t MonotonicMicroseconds()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        ReportFailure("the monotonic clock cannot be read");
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
#endif
