// The three workloads without the window, with a pump that does nothing and a progress
// sink that keeps the last text.
//
//   tembrel-bench [benchmark options]          Google Benchmark: time per workload call
//                                              and per addition
//   tembrel-bench --workload=long|short|variant --calls=N
//                                              exactly N calls of one workload, each
//                                              timed by the stopwatch and printed as the
//                                              window shows it (".004 seconds")

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "modtime.h"
#include "runtexts.h"
#include "workload.h"

namespace {

struct NamedWorkload {
    const char* name;
    Workload run;
};

constexpr NamedWorkload workloads[] = {
    {"long", RunLongWorkload},
    {"short", RunShortWorkload},
    {"variant", RunVariantWorkload},
};

constexpr double additionsPerCall = 200.0 * 32000.0;

std::string lastProgress;
const ProgressSink keepLastText = [](const std::string& text) { lastProgress = text; };
const PumpEvents pumpNothing = [] {};

void BM_Workload(benchmark::State& state, Workload run)
{
    for (auto _ : state) {
        run(keepLastText, pumpNothing);
        benchmark::DoNotOptimize(lastProgress);
    }
    state.counters["per_addition"] =
        benchmark::Counter(additionsPerCall, benchmark::Counter::kIsIterationInvariantRate
                                                 | benchmark::Counter::kInvert);
}

const NamedWorkload* FindWorkload(std::string_view name)
{
    for (const NamedWorkload& workload : workloads)
        if (name == workload.name)
            return &workload;
    return nullptr;
}

constexpr const char* forms =
    "usage: tembrel-bench --workload=long|short|variant --calls=N\n"
    "         exactly N calls of one workload, each timed by the stopwatch and\n"
    "         printed as the window shows it (\".004 seconds\")\n"
    "   or: tembrel-bench [benchmark options]\n"
    "         Google Benchmark: time per workload call and per addition\n";

int Usage()
{
    std::fputs(forms, stderr);
    return 2;
}

// --help: our own forms first, then the options of the benchmark library.
void PrintHelp()
{
    std::printf("%s\nbenchmark options:\n", forms);
    benchmark::PrintDefaultHelp();
}

int RunCalls(int argc, char** argv)
{
    const NamedWorkload* workload = nullptr;
    long calls = -1;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--workload=")) {
            workload = FindWorkload(argument.substr(std::strlen("--workload=")));
        } else if (argument.starts_with("--calls=")) {
            std::string_view number = argument.substr(std::strlen("--calls="));
            auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), calls);
            if (error != std::errc() || end != number.data() + number.size() || calls < 0)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (!workload || calls < 0)
        return Usage();
    for (long call = 0; call < calls; ++call) {
        std::int32_t mark = modTime::MarkStart();
        workload->run(keepLastText, pumpNothing);
        std::printf("%s\n", ElapsedText(modTime::ElapsedSeconds(mark)).c_str());
    }
    return 0;
}

bool AsksForCalls(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--workload=") || std::string_view(argv[i]).starts_with("--calls="))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForCalls(argc, argv))
        return RunCalls(argc, argv);
    for (const NamedWorkload& workload : workloads)
        benchmark::RegisterBenchmark((std::string("workload/") + workload.name).c_str(), BM_Workload, workload.run)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv, PrintHelp);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
