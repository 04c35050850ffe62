// The three workloads without the window, with a pump that does nothing and a progress
// sink that keeps the last text.
//
//   tembrel-bench [benchmark options]          Google Benchmark: time per workload call
//                                              and per addition; the same for each
//                                              workload's floor, a loop written by hand
//                                              (reference.S); and the two side by side
//   tembrel-bench --workload=long|short|variant --calls=N [--micros]
//                                              exactly N calls of one workload (calls.h)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "calls.h"
#include "modtime.h"
#include "reference.h"

namespace {

constexpr double additionsPerCall = 200.0 * 32000.0;

using Reference = void (*)();
constexpr Reference references[] = {ReferenceLongLoop, ReferenceShortLoop, ReferenceVariantLoop};

void CountPerAddition(benchmark::State& state)
{
    state.counters["per_addition"] =
        benchmark::Counter(additionsPerCall, benchmark::Counter::kIsIterationInvariantRate
                                                 | benchmark::Counter::kInvert);
}

void BM_Workload(benchmark::State& state, Workload run)
{
    for (auto _ : state) {
        run(KeepLastText(), PumpNothing());
        benchmark::DoNotOptimize(LastProgress());
    }
    CountPerAddition(state);
}

void BM_Reference(benchmark::State& state, Reference run)
{
    for (auto _ : state)
        run();
    CountPerAddition(state);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Workload and floor in turns, each pair in either order by turns, so that both meet the
// same moments of a machine whose speed varies: the medians of each and of their ratio.
void BM_Ratio(benchmark::State& state, Workload run, Reference reference)
{
    std::vector<double> workloadMs, referenceMs, ratios;
    auto timed = [](auto call) {
        auto begin = std::chrono::steady_clock::now();
        call();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    };
    for (auto _ : state) {
        double workload = 0, floor = 0;
        bool workloadFirst = workloadMs.size() % 2 == 0;
        if (!workloadFirst)
            floor = timed(reference);
        workload = timed([&] { run(KeepLastText(), PumpNothing()); });
        if (workloadFirst)
            floor = timed(reference);
        benchmark::DoNotOptimize(LastProgress());
        workloadMs.push_back(workload);
        referenceMs.push_back(floor);
        ratios.push_back(workload / floor);
    }
    if (ratios.empty())
        return;
    state.counters["workload_ms"] = Median(workloadMs);
    state.counters["floor_ms"] = Median(referenceMs);
    state.counters["ratio"] = Median(ratios);
}

constexpr const char* benchmarkForm =
    "   or: tembrel-bench [benchmark options]\n"
    "         Google Benchmark: time per call and per addition of each workload\n"
    "         (workload/NAME) and of its floor, the same counting written by hand\n"
    "         with every test it must make (floor/NAME); and both in turns\n"
    "         (ratio/NAME): the median time of each and of workload / floor\n";

// --help: our own forms first, then the options of the benchmark library.
void PrintHelp()
{
    std::printf("%s%s\nbenchmark options:\n", callsForm, benchmarkForm);
    benchmark::PrintDefaultHelp();
}

} // namespace

int main(int argc, char** argv)
{
    modTime::BindCount();
    if (AsksForCalls(argc, argv))
        return RunCalls(argc, argv);
    for (const NamedWorkload& workload : namedWorkloads)
        benchmark::RegisterBenchmark((std::string("workload/") + workload.name).c_str(), BM_Workload, workload.run)
            ->Unit(benchmark::kMillisecond);
    for (std::size_t i = 0; i < std::size(references); ++i)
        benchmark::RegisterBenchmark((std::string("floor/") + namedWorkloads[i].name).c_str(), BM_Reference,
                                     references[i])
            ->Unit(benchmark::kMillisecond);
    for (std::size_t i = 0; i < std::size(references); ++i)
        benchmark::RegisterBenchmark((std::string("ratio/") + namedWorkloads[i].name).c_str(), BM_Ratio,
                                     namedWorkloads[i].run, references[i])
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv, PrintHelp);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
