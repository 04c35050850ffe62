#pragma once

#include <cstddef>
#include <cstdint>

#include "systemtime.h"

// The stopwatch: one mark for the whole program, read from the system's millisecond count.
namespace modTime {

// The record handed to the count, 24 bytes. The first two fields lie as in the
// multimedia timer's time record in its milliseconds form; the rest stays zero.
struct TimeRequest {
    std::uint32_t formatCode;   // TimeFormatMilliseconds
    std::int32_t milliseconds;  // written by the count, read as signed
    std::uint8_t rest[16];
};
static_assert(sizeof(TimeRequest) == 24);
static_assert(offsetof(TimeRequest, milliseconds) == 4);

// The latest mark, 0 until the first MarkStart.
extern std::int32_t StartMs;

// Where the count comes from: bound at the first reading. Tests put their own count here.
extern SystemTimeFunction CountSource;

// Marks the stopwatch now and returns the mark, which StartMs now holds too.
std::int32_t MarkStart();

// Seconds from the mark to now; the mark is not changed. A run that keeps its own mark
// passes it, so that a run started in the meantime cannot shift its figure.
float ElapsedSeconds(std::int32_t mark = StartMs);

} // namespace modTime
