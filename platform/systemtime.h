#pragma once

#include <cstdint>

// The system's millisecond count, in the shape of the multimedia timer's
// timeGetSystemTime: given a time record whose first four bytes hold format code 1
// (milliseconds) and the record's size, it writes the milliseconds since the system
// started into bytes 4 to 7 and returns a result code. The count is 32 bits wide and
// wraps from 2^32 - 1 to 0.
#if defined(_WIN32)
#define SYSTEM_TIME_CALL __stdcall // the multimedia timer's calling convention
#else
#define SYSTEM_TIME_CALL
#endif
using SystemTimeFunction = std::uint32_t(SYSTEM_TIME_CALL*)(void* record, std::uint32_t recordSize);

inline constexpr std::uint32_t TimeFormatMilliseconds = 1;

// Binds the count by library and function name; on a system without the multimedia
// timer, our own count from the monotonic clock. A count that cannot be found is a failure.
SystemTimeFunction BindSystemTime();
