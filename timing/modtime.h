#pragma once

#include <cstdint>

#include "systemtime.h"

// The stopwatch, read from the system's millisecond count. Each run keeps the mark it
// takes: a run started inside another one's workload marks the stopwatch for itself, and
// the interrupted run's figure is still its own duration.
namespace modTime {

// Where the count comes from: set by BindCount. Tests put their own count here.
extern SystemTimeFunction CountSource;

// Binds the system's count (on Windows it loads the multimedia timer's DLL, tens of
// milliseconds under Wine). Each program calls it first thing in main, before any mark, so
// that no measured interval holds the loading and no reading has a test to make.
void BindCount();

// Marks the stopwatch now: the mark, for ElapsedSeconds.
std::int32_t MarkStart();

// Seconds from the mark to now.
float ElapsedSeconds(std::int32_t mark);

} // namespace modTime
