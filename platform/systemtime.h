#pragma once

#include <cstddef>
#include <cstdint>

// The record handed to the system's millisecond count, 24 bytes. The first two fields lie
// as in the multimedia timer's time record (MMTIME) in its milliseconds form; the record is
// longer than that one, and its own size is passed with it. Zeroed before each call, so
// that a count that writes nothing leaves 0.
struct TimeRequest {
    std::uint32_t formatCode;  // TimeFormatMilliseconds, set before the call
    std::int32_t milliseconds; // written by the count, read as signed
    std::uint8_t rest[16];     // never read or written
};
static_assert(sizeof(TimeRequest) == 24);
static_assert(offsetof(TimeRequest, formatCode) == 0);
static_assert(offsetof(TimeRequest, milliseconds) == 4);

inline constexpr std::uint32_t TimeFormatMilliseconds = 1;

// The count, in the shape of the multimedia timer's timeGetSystemTime: given a record
// whose format code is TimeFormatMilliseconds and the record's size, it writes the
// milliseconds since the system started into the record and returns a result code. The
// count is 32 bits wide and wraps from 2^32 - 1 to 0.
#if defined(_WIN32)
#define SYSTEM_TIME_CALL __stdcall // the multimedia timer's calling convention
#else
#define SYSTEM_TIME_CALL
#endif
using SystemTimeFunction = std::uint32_t(SYSTEM_TIME_CALL*)(TimeRequest* request, std::uint32_t recordSize);

// Binds the count by library and function name; on a system without the multimedia
// timer, our own count from the monotonic clock. A count that cannot be found is a failure.
SystemTimeFunction BindSystemTime();

// A monotonic clock in microseconds, finer than the millisecond count: the performance
// counter on Windows, the monotonic clock elsewhere. Read beside the count's own readings,
// it gives a run's duration to the microsecond.
std::int64_t MonotonicMicroseconds();
