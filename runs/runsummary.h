#pragma once

#include <cstdint>
#include <vector>

// What the runs of one test came to, their durations in microseconds.
struct RunSummary {
    int runs = 0;
    std::int64_t fastest = 0;
    std::int64_t median = 0; // of an even number of runs, the mean of the middle two, rounded
    std::int64_t slowest = 0;
};

// The summary of at least one run's duration.
RunSummary Summarise(std::vector<std::int64_t> microseconds);

// A test's median as a multiple of another's (Long Integer's, as the copy compares them).
double MedianRatio(const RunSummary& summary, const RunSummary& reference);

// Runs that spread so far that the machine must have been busy meanwhile: the slowest took
// more than SpreadLimit times the fastest.
inline constexpr double SpreadLimit = 1.3;
bool RunsSpread(const RunSummary& summary);
