#pragma once

#include <cstdint>

#include "systemtime.h"

// The stopwatch, read from the system's millisecond count. Each run keeps the mark it
// takes: a run started inside another one's workload marks the stopwatch for itself, and
// the interrupted run's figure is still its own duration.
namespace modTime {

// Where the count comes from: bound at the first reading. Tests put their own count here.
extern SystemTimeFunction CountSource;

// Marks the stopwatch now: the mark, for ElapsedSeconds.
std::int32_t MarkStart();

// Seconds from the mark to now.
float ElapsedSeconds(std::int32_t mark);

} // namespace modTime
