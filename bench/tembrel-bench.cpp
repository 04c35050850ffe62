// The three workloads without the window, with a pump that does nothing and a progress
// sink that keeps the last text.
//
//   tembrel-bench [benchmark options]          Google Benchmark: time per workload call
//                                              and per addition; the same for each
//                                              workload's floor, a loop written by hand
//                                              (reference.S); and the two side by side
//   tembrel-bench --workload=long|short|variant --calls=N [--micros] [--warmup=N]
//                 [--format=text|csv|json]     exactly N calls of one workload (calls.h)
//   tembrel-bench --help | --version

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "calls.h"
#include "failure.h"
#include "modtime.h"
#include "reference.h"
#include "timeandnumbertexts.h"

namespace {

constexpr double additionsPerCall = double(PassCount) * AdditionsPerPass;

using Reference = void (*)();
constexpr Reference references[] = {ReferenceLongLoop, ReferenceShortLoop, ReferenceVariantLoop};

void CountPerAddition(benchmark::State& state)
{
    state.counters["per_addition"] =
        benchmark::Counter(additionsPerCall, benchmark::Counter::kIsIterationInvariantRate
                                                 | benchmark::Counter::kInvert);
}

// Each benchmark first hands the library's report so far to the standard output: a reader
// that has gone ends the program before another benchmark runs for nobody.
void BM_Workload(benchmark::State& state, Workload run)
{
    FlushOrEnd();
    for (auto _ : state) {
        run(KeepLastText(), PumpNothing());
        benchmark::DoNotOptimize(LastProgress());
    }
    CountPerAddition(state);
}

void BM_Reference(benchmark::State& state, Reference run)
{
    FlushOrEnd();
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
    FlushOrEnd();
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

// --help: our own forms first, then the options of the benchmark library. The library
// ends the program after it with status 0; ours tells whether the text was written.
void PrintHelp()
{
    std::printf("%s%s\nbenchmark options:\n", callsForm, benchmarkForm);
    benchmark::PrintDefaultHelp();
    std::exit(CloseStandardOutput(0));
}

// The library's options whose wrong values it does not refuse as errors: for a wrong word
// it prints its usage and exits with status 0; a count of repetitions below 1 makes it
// abort or run nothing. Each takes the values the library's --help names.
struct CheckedOption {
    std::string_view name;
    const char* values; // the words, "|" between them; nullptr: a count of 1 or more
};
constexpr CheckedOption checkedOptions[] = {
    {"--benchmark_format=", "console|json|csv"},
    {"--benchmark_out_format=", "console|json|csv"},
    {"--benchmark_color=", "auto|true|false"},
    {"--benchmark_time_unit=", "ns|us|ms|s"},
    {"--benchmark_repetitions=", nullptr},
};

bool IsCount(std::string_view text)
{
    int count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() && count >= 1;
}

bool IsOneOf(std::string_view word, std::string_view words)
{
    for (std::size_t start = 0;;) {
        std::size_t bar = words.find('|', start);
        if (words.substr(start, bar - start) == word)
            return true;
        if (bar == std::string_view::npos)
            return false;
        start = bar + 1;
    }
}

// The library compiles its filter as a regular expression whose parser recurses at every
// character: some 20,000 overflow the stack. This is far beyond every name joined by "|"
// (119 characters) and far below where the parser runs out (over 14,000 here).
constexpr std::size_t longestFilter = 1000;

// The filter the library will take: the last --benchmark_filter=, else the variable
// BENCHMARK_FILTER, as the library reads it; and where it came from.
std::string_view GivenFilter(int argc, char** argv, std::string_view& source)
{
    constexpr std::string_view option = "--benchmark_filter=";
    for (int i = argc - 1; i >= 1; --i)
        if (std::string_view argument = argv[i]; argument.starts_with(option)) {
            source = option;
            return argument.substr(option.size());
        }
    source = "BENCHMARK_FILTER";
    const char* variable = std::getenv("BENCHMARK_FILTER");
    return variable ? variable : "";
}

// Whether every checked option has one of its values, and the filter a length the library
// can take; if not, says which on standard error. A filter that is no regular expression
// the library refuses itself ("Could not compile benchmark re: ..."), and runs nothing.
bool CheckOptions(int argc, char** argv)
{
    std::string_view source;
    if (std::string_view filter = GivenFilter(argc, argv, source); filter.size() > longestFilter) {
        std::fprintf(stderr, "tembrel-bench: error: %.*s: expected a filter of at most %zu characters, not %zu\n",
                     int(source.size()), source.data(), longestFilter, filter.size());
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        for (const CheckedOption& option : checkedOptions) {
            if (!argument.starts_with(option.name))
                continue;
            std::string_view value = argument.substr(option.name.size());
            if (option.values ? IsOneOf(value, option.values) : IsCount(value))
                continue;
            std::fprintf(stderr, "tembrel-bench: error: %s: expected %s\n", argv[i],
                         option.values ? option.values : "a count of 1 or more");
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Its lines are read by other programs: the same figures on every machine, whatever
    // its regional settings, and failures under its own name.
    NameTheProgram("tembrel-bench");
    ShowFiguresWithAPoint();
    modTime::BindCount();
    if (HasOption(argc, argv, "--help"))
        PrintHelp();
    if (HasOption(argc, argv, "--version"))
        return PrintVersion();
    if (AsksForCalls(argc, argv))
        return RunCalls(argc, argv);
    for (const NamedWorkload& workload : namedWorkloads)
        benchmark::RegisterBenchmark((std::string("workload/") + workload.name).c_str(), BM_Workload, workload.run);
    for (std::size_t i = 0; i < std::size(references); ++i)
        benchmark::RegisterBenchmark((std::string("floor/") + namedWorkloads[i].name).c_str(), BM_Reference,
                                     references[i]);
    for (std::size_t i = 0; i < std::size(references); ++i)
        benchmark::RegisterBenchmark((std::string("ratio/") + namedWorkloads[i].name).c_str(), BM_Ratio,
                                     namedWorkloads[i].run, references[i]);
    if (!CheckOptions(argc, argv))
        return 2;
    // Milliseconds, as the workloads take some, unless --benchmark_time_unit says otherwise:
    // the library sets its default unit from the option alone.
    benchmark::SetDefaultTimeUnit(benchmark::kMillisecond);
    for (const ContextEntry& entry : ProgramContext())
        benchmark::AddCustomContext(entry.key, entry.value);
    benchmark::Initialize(&argc, argv, PrintHelp);
    // An argument the library does not know: its line, then the usage, as for the calls.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        std::fprintf(stderr, "%s%s", callsForm, benchmarkForm);
        return 2;
    }
    // None: the filter matched nothing or was no regular expression, as the library has
    // said on standard error.
    std::size_t matched = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return CloseStandardOutput(matched == 0 ? 2 : 0);
}
