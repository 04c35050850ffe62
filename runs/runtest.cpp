#include "runtest.h"

#include "checked.h"
#include "timeandnumbertexts.h"
#include "modtime.h"
#include "systemtime.h"

// Each test's run counter, by TestKind.
static constexpr std::int16_t RunWindow::*RunCounters[TestCount] = {
    &RunWindow::LngRuns, &RunWindow::IntRuns, &RunWindow::VarRuns};

void RunTest(RunWindow& window, TestKind test, Workload workload)
{
    std::int16_t& runs = window.*RunCounters[static_cast<int>(test)];
    const std::int16_t column = runs;
    if (column >= RunsPerTest)
        return;
    runs = AddChecked(column, std::int16_t(1)); // taken before anything else, so a run
                                                // started meanwhile gets the next column
    // This run, its column's preparation too, falls inside every run under way.
    for (int outer = 0; outer < window.UnderWayCount; ++outer)
        window.MarkInterrupted(window.UnderWay[outer].test, window.UnderWay[outer].column);
    if (column > 0)
        window.PrepareColumn(test, column);

    window.UnderWay[window.UnderWayCount++] = {test, column}; // a run started from here on interrupts it
    // Each run keeps its own mark: one started inside this run's pump marks the stopwatch
    // again, and this run's figure must still be its own duration.
    const RunMark mark{modTime::MarkStart(), MonotonicMicroseconds()};
    const LocalTimeOfDay start = TimeOfDayNow();
    window.SetBoxText(test, BoxRole::Start, column, DateText(start));
    window.ShowBox(test, BoxRole::Start, column);
    window.ShowBox(test, BoxRole::Elapse, column);
    workload([&](const std::string& text) { window.SetBoxText(test, BoxRole::Elapse, column, text); },
             window.Pump);
    window.ShowBox(test, BoxRole::Stop, column);
    ShowStopAndElapsed(window, test, column, mark);
    window.ShowEndOfRun(test, column);
    --window.UnderWayCount; // runs end in the reverse order of their starts: this one is last
}

void ShowStopAndElapsed(RunWindow& window, TestKind test, std::int16_t column, const RunMark& mark)
{
    const LocalTimeOfDay stop = TimeOfDayNow();
    window.SetBoxText(test, BoxRole::Stop, column, DateText(stop));
    const float seconds = modTime::ElapsedSeconds(mark.count);
    const std::int64_t microseconds = MonotonicMicroseconds() - mark.microseconds;
    window.SetBoxText(test, BoxRole::Elapse, column, ElapsedText(seconds));
    window.KeepDuration(test, column, microseconds);
}

std::string ElapsedText(float seconds)
{
    return FormatThreeDecimals(seconds) + " seconds";
}
