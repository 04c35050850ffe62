/*
 * Sorts the durations once and reads the summary off by position; the comparisons then need only
 * summaries.
 */
#include "runsummary.h"

#include <algorithm>

RunSummary Summarise(std::vector<std::int64_t> microseconds)
{
    std::sort(microseconds.begin(), microseconds.end());
    const std::size_t count = microseconds.size();
    const std::size_t middle = count / 2;
    // Adding 1 before halving rounds a half up: 10 and 13 give 12.
    const std::int64_t median =
        count % 2 ? microseconds[middle] : (microseconds[middle - 1] + microseconds[middle] + 1) / 2;
    return {static_cast<int>(count), microseconds.front(), median, microseconds.back()};
}

double MedianRatio(const RunSummary& summary, const RunSummary& reference)
{
    return static_cast<double>(summary.median) / static_cast<double>(reference.median);
}

bool RunsSpread(const RunSummary& summary)
{
    // With a fastest run of 100, 131 counts as spread and 129 does not.
    return static_cast<double>(summary.slowest) > SpreadLimit * static_cast<double>(summary.fastest);
}
