#pragma once

#include <cstdint>

#include "systemtime.h"

// A millisecond count under the test's control, to put in modTime::CountSource: each
// reading gives countNow, and the count keeps the record and size it was handed.
inline std::uint32_t countNow = 0;
inline bool countWrites = true; // false: a count that writes nothing into the record
inline TimeRequest lastRequest{};
inline std::uint32_t lastRequestSize = 0;
inline void (*onCountRead)() = nullptr; // told after each reading

inline std::uint32_t SYSTEM_TIME_CALL ControlledCount(TimeRequest* request, std::uint32_t recordSize)
{
    lastRequest = *request;
    lastRequestSize = recordSize;
    if (countWrites)
        request->milliseconds = static_cast<std::int32_t>(countNow);
    if (onCountRead)
        onCountRead();
    return 0;
}
