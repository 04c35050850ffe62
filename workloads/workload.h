#pragma once

#include <functional>
#include <string>

// The shape shared by the three workloads. Each call runs PassCount passes of
// AdditionsPerPass additions; before every pass it calls `pump` once, and every
// PassesPerText-th pass it hands `progress` the pass number as text ("10", "20", ... "200").
// Everything a call counts with is its own. The loop check reads these three lines.
inline constexpr int PassCount = 200;
inline constexpr int AdditionsPerPass = 32000;
inline constexpr int PassesPerText = 10;

using ProgressSink = std::function<void(const std::string& text)>;
using PumpEvents = std::function<void()>;
using Workload = void (*)(const ProgressSink& progress, const PumpEvents& pump);

// Counters and accumulator in 32-bit signed integers.
void RunLongWorkload(const ProgressSink& progress, const PumpEvents& pump);
// The same counting in 16-bit signed integers.
void RunShortWorkload(const ProgressSink& progress, const PumpEvents& pump);
// The same counting in dynamic values, every step through the Variant operations.
void RunVariantWorkload(const ProgressSink& progress, const PumpEvents& pump);
