#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "workload.h"

// The three tests, in this order.
enum class TestKind { Lng, Int, Var };
inline constexpr int TestCount = 3;

// Each test runs at most this often, each run in a result column of its own.
inline constexpr std::int16_t RunsPerTest = 6;

// The three boxes of a result column.
enum class BoxRole { Start, Stop, Elapse };
inline constexpr int RoleCount = 3;

// A run by its test and its column.
struct RunPlace {
    TestKind test;
    std::int16_t column;
};

// What a run needs of the window: its run counters (runs of each test begun, 0 to 6), the
// runs under way, and the operations on its result columns. The window fills in the
// operations for its own boxes; a run only ever prepares, writes and shows the boxes of
// its own column, and ends with ShowEndOfRun for its own test and column: the run's last
// texts on the screen and the focus on "&End", which announces the run's figure.
struct RunWindow {
    std::int16_t LngRuns = 0;
    std::int16_t IntRuns = 0;
    std::int16_t VarRuns = 0;
    // The runs under way, from just before their stopwatch's mark until they return, the
    // outermost first: a run started meanwhile runs inside each of them.
    RunPlace UnderWay[TestCount * RunsPerTest] = {};
    int UnderWayCount = 0;
    std::function<void(TestKind test, std::int16_t column)> PrepareColumn;
    std::function<void(TestKind test, BoxRole role, std::int16_t column, const std::string& text)> SetBoxText;
    std::function<void(TestKind test, BoxRole role, std::int16_t column)> ShowBox;
    std::function<void(TestKind test, std::int16_t column)> ShowEndOfRun;
    // The run's duration in microseconds, measured over the stopwatch's own interval, for
    // the copied results.
    std::function<void(TestKind test, std::int16_t column, std::int64_t microseconds)> KeepDuration;
    // A run under way that another run, started inside it, has interrupted: the other's
    // time falls inside its measured interval, and so inside its figure.
    std::function<void(TestKind test, std::int16_t column)> MarkInterrupted;
    PumpEvents Pump;
};

// The elapsed seconds as a run shows them: "#.000" followed by " seconds".
std::string ElapsedText(float seconds);

// One run of `test`, in the next column of its own, which marks every run under way as
// interrupted; nothing at all once the test has had its six runs.
void RunTest(RunWindow& window, TestKind test, Workload workload);

// Where a run's stopwatch was marked: the millisecond count's mark, and beside it the
// monotonic clock in microseconds.
struct RunMark {
    std::int32_t count;
    std::int64_t microseconds;
};

// The stop time of day into the Stop box, the seconds since the mark into the Elapsed box,
// and the microseconds since it, read beside them, kept for the copied results.
void ShowStopAndElapsed(RunWindow& window, TestKind test, std::int16_t column, const RunMark& mark);
