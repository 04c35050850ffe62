#include "calls.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "librarycontext.h"
#include "machine.h"
#include "modtime.h"
#include "quoting.h"
#include "runsummary.h"
#include "runtest.h"
#include "systemtime.h"

const NamedWorkload namedWorkloads[3] = {
    {"long", RunLongWorkload},
    {"short", RunShortWorkload},
    {"variant", RunVariantWorkload},
};

const char* const callsForm =
    "usage: tembrel-bench --workload=long|short|variant --calls=N [--micros]\n"
    "                     [--warmup=N] [--format=text|csv|json]\n"
    "         exactly N calls of one workload, each timed by the stopwatch and\n"
    "         printed as the window shows it (\".004 seconds\"); with --micros,\n"
    "         each line also gives, after a tab, the call's time in microseconds\n"
    "         (monotonic clock); --warmup=N makes N calls first that are not\n"
    "         reported; --format=text gives the program, the machine and the\n"
    "         build first, then each call with its microseconds, then the calls'\n"
    "         fastest, median and slowest, tab-separated; csv the same facts and\n"
    "         each call in one table, a row per call; json Google Benchmark's\n"
    "         JSON, a repetition per call, for its compare.py\n"
    "   or: tembrel-bench --version\n";

namespace {

std::string lastProgress;

// Today's lines, one per call; or, with --format, the whole record in one of three forms.
enum class Format { Lines, Text, Csv, Json };
struct FormatName {
    std::string_view name;
    Format format;
};
constexpr FormatName formatNames[] = {{"text", Format::Text}, {"csv", Format::Csv}, {"json", Format::Json}};

// The options that take a value, and the values each takes.
enum class Option { Workload, Calls, Warmup, Format };
struct ValuedOption {
    std::string_view name;
    Option option;
    const char* expected;
};
constexpr ValuedOption valuedOptions[] = {
    {"--workload", Option::Workload, "long|short|variant"},
    {"--calls", Option::Calls, "a count from 0 to 2147483647"},
    {"--warmup", Option::Warmup, "a count from 0 to 2147483647"},
    {"--format", Option::Format, "text|csv|json"},
};

struct CallsRequest {
    const NamedWorkload* workload = nullptr;
    int calls = -1;
    int warmup = 0;
    bool micros = false;
    Format format = Format::Lines;
    std::vector<std::string> facts; // the text and CSV forms': as FactValues gives them
};

// The option that `argument` gives a value to, and that value ("--calls" alone: none).
const ValuedOption* FindValuedOption(std::string_view argument, std::string_view& value)
{
    for (const ValuedOption& option : valuedOptions) {
        if (!argument.starts_with(option.name))
            continue;
        std::string_view rest = argument.substr(option.name.size());
        if (rest.empty() || rest.front() == '=') {
            value = rest.empty() ? rest : rest.substr(1);
            return &option;
        }
    }
    return nullptr;
}

const NamedWorkload* FindWorkload(std::string_view name)
{
    for (const NamedWorkload& workload : namedWorkloads)
        if (name == workload.name)
            return &workload;
    return nullptr;
}

bool ReadCount(std::string_view text, int& count)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size() && count >= 0;
}

// Whether `value` is one the option takes; if so, kept in the request.
bool Take(CallsRequest& request, Option option, std::string_view value)
{
    switch (option) {
    case Option::Workload:
        request.workload = FindWorkload(value);
        return request.workload != nullptr;
    case Option::Calls:
        return ReadCount(value, request.calls);
    case Option::Warmup:
        return ReadCount(value, request.warmup);
    case Option::Format:
        for (const FormatName& format : formatNames)
            if (value == format.name) {
                request.format = format.format;
                return true;
            }
        return false;
    }
    return false;
}

// A wrong argument: one line that says what is wrong, then the usage.
int Refuse(const std::string& reason)
{
    std::fprintf(stderr, "tembrel-bench: error: %s\n%s", reason.c_str(), callsForm);
    return 2;
}

// One call, timed as the window times a run: the stopwatch and the monotonic clock read
// side by side at its start and again at its end.
struct TimedCall {
    std::string elapsed; // the stopwatch's figure, as the window shows it
    float seconds;       // the same figure as a number
    std::int64_t microseconds;
    std::int64_t cpuMicroseconds; // the thread's CPU time over the same interval
};
TimedCall Call(const NamedWorkload& workload)
{
    const std::int32_t mark = modTime::MarkStart();
    const std::int64_t start = MonotonicMicroseconds();
    const std::int64_t cpuStart = ThreadCpuMicroseconds();
    workload.run(KeepLastText(), PumpNothing());
    const float seconds = modTime::ElapsedSeconds(mark);
    const std::int64_t microseconds = MonotonicMicroseconds() - start;
    const std::int64_t cpuMicroseconds = ThreadCpuMicroseconds() - cpuStart;
    return {ElapsedText(seconds), seconds, microseconds, cpuMicroseconds};
}

// One line of the text form (tab-separated, as the window's copy) or of the CSV form.
void PrintRow(Format format, const std::vector<std::string>& fields)
{
    std::string line;
    for (const std::string& field : fields) {
        if (&field != &fields.front())
            line += format == Format::Csv ? ',' : '\t';
        line += format == Format::Csv ? CsvField(field) : field;
    }
    std::printf("%s\n", line.c_str());
}

// A JSON number as the library writes one: all the digits a double holds, and NaN (the
// coefficient of variation of CPU times that are all 0, as Windows' coarse thread clock
// gives for short calls) as the library writes it, which Python's json module reads.
std::string JsonNumber(double value)
{
    if (std::isnan(value))
        return "NaN";
    char text[32];
    std::snprintf(text, sizeof text, "%.16e", value);
    return text;
}

std::string BenchmarkName(const CallsRequest& request)
{
    return std::string("workload/") + request.workload->name;
}

// Google Benchmark's JSON: its context (the library's fields, then the program's own and
// what was called), then the list of benchmarks, where the calls follow as they end.
void PrintJsonHeader(const CallsRequest& request, const char* executable)
{
    const LibraryContext library = ReadLibraryContext();
    std::printf("{\n  \"context\": {\n");
    std::printf("    \"date\": %s,\n", JsonString(LocalTimeText(std::time(nullptr))).c_str());
    std::printf("    \"host_name\": %s,\n", JsonString(library.hostName).c_str());
    std::printf("    \"executable\": %s,\n", JsonString(executable).c_str());
    std::printf("    \"num_cpus\": %d,\n", library.cpus);
    std::printf("    \"mhz_per_cpu\": %lld,\n", static_cast<long long>(library.mhzPerCpu));
    std::printf("    \"cpu_scaling_enabled\": %s,\n", library.cpuScalingEnabled ? "true" : "false");
    std::printf("    \"caches\": [");
    for (const CacheFacts& cache : library.caches)
        std::printf("%s\n      {\"type\": %s, \"level\": %d, \"size\": %lld, \"num_sharing\": %d}",
                    &cache == &library.caches.front() ? "" : ",", JsonString(cache.type).c_str(), cache.level,
                    static_cast<long long>(cache.bytes), cache.sharing);
    std::printf("%s],\n    \"load_avg\": [", library.caches.empty() ? "" : "\n    ");
    for (const double& load : library.loadAverage)
        std::printf("%s%g", &load == &library.loadAverage.front() ? "" : ",", load);
    // The build of the code that timed the calls: the program's own, here.
#if defined(NDEBUG)
    std::printf("],\n    \"library_build_type\": \"release\"");
#else
    std::printf("],\n    \"library_build_type\": \"debug\"");
#endif
    for (const ContextEntry& entry : ProgramContext())
        std::printf(",\n    \"%s\": %s", entry.key.c_str(),
                    entry.number ? entry.value.c_str() : JsonString(entry.value).c_str());
    std::printf(",\n    \"workload\": %s,\n    \"warmup_calls\": %d\n  },\n  \"benchmarks\": [",
                JsonString(request.workload->name).c_str(), request.warmup);
}

// Before the calls: the program and the machine, as the window's copy names them, then
// what was called, measured once. The CSV form has them as the first columns of every call's row, so that
// the files of two machines or builds concatenate into one table.
std::vector<std::string> FactLabels()
{
    std::vector<std::string> labels = {"Program"};
    for (const MachineRow& row : MachineRows())
        labels.push_back(row.label);
    for (const char* label : {"Started", "Workload", "Warm-up calls"})
        labels.push_back(label);
    return labels;
}
std::vector<std::string> FactValues(const CallsRequest& request)
{
    std::vector<std::string> values = {std::string("tembrel-bench ") + ProgramVersion()};
    for (const MachineRow& row : MachineRows())
        values.push_back(row.value);
    for (const std::string& value : {LocalTimeText(std::time(nullptr)), std::string(request.workload->name), std::to_string(request.warmup)})
        values.push_back(value);
    return values;
}

const std::vector<std::string> callColumns = {"Call", "Elapsed", "Microseconds"};

void PrintHeader(const CallsRequest& request, const char* executable)
{
    switch (request.format) {
    case Format::Lines:
        break;
    case Format::Json:
        PrintJsonHeader(request, executable);
        break;
    case Format::Csv: {
        std::vector<std::string> header = FactLabels();
        header.insert(header.end(), callColumns.begin(), callColumns.end());
        PrintRow(request.format, header);
        break;
    }
    case Format::Text: {
        const std::vector<std::string> labels = FactLabels();
        for (std::size_t i = 0; i < labels.size(); ++i)
            PrintRow(request.format, {labels[i], request.facts[i]});
        std::printf("\n");
        PrintRow(request.format, callColumns);
        break;
    }
    }
}

// One entry of the library's list of benchmarks, without its braces.
void PrintJsonRun(const CallsRequest& request, const char* runType, int repetitionIndex, const char* aggregate,
                  const char* aggregateUnit, int iterations, double realMs, double cpuMs)
{
    const std::string name = BenchmarkName(request);
    std::printf("%s\n    {\"name\": %s, \"family_index\": 0, \"per_family_instance_index\": 0, \"run_name\": %s, "
                "\"run_type\": \"%s\", \"repetitions\": %d, ",
                repetitionIndex > 0 || aggregate ? "," : "",
                JsonString(aggregate ? name + '_' + aggregate : name).c_str(), JsonString(name).c_str(), runType,
                request.calls);
    if (aggregate)
        std::printf("\"threads\": 1, \"aggregate_name\": \"%s\", \"aggregate_unit\": \"%s\", ", aggregate,
                    aggregateUnit);
    else
        std::printf("\"repetition_index\": %d, \"threads\": 1, ", repetitionIndex);
    std::printf("\"iterations\": %d, \"real_time\": %s, \"cpu_time\": %s, \"time_unit\": \"ms\"", iterations,
                JsonNumber(realMs).c_str(), JsonNumber(cpuMs).c_str());
}

void PrintCall(const CallsRequest& request, int number, const TimedCall& call)
{
    switch (request.format) {
    case Format::Lines:
        if (request.micros)
            std::printf("%s\t%lld\n", call.elapsed.c_str(), static_cast<long long>(call.microseconds));
        else
            std::printf("%s\n", call.elapsed.c_str());
        break;
    case Format::Json:
        PrintJsonRun(request, "iteration", number - 1, nullptr, nullptr, 1, call.microseconds / 1000.0,
                     call.cpuMicroseconds / 1000.0);
        std::printf(", \"stopwatch_ms\": %ld}", std::lround(call.seconds * 1000));
        break;
    case Format::Csv: {
        std::vector<std::string> row = request.facts;
        for (const std::string& field : {std::to_string(number), call.elapsed, std::to_string(call.microseconds)})
            row.push_back(field);
        PrintRow(request.format, row);
        break;
    }
    case Format::Text:
        PrintRow(request.format, {std::to_string(number), call.elapsed, std::to_string(call.microseconds)});
        break;
    }
}

// The library's statistics of its repetitions, over the calls' times in milliseconds: the
// sample standard deviation, the median of an even count the mean of the middle two.
double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / values.size();
}
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
double StandardDeviation(const std::vector<double>& values)
{
    const double mean = Mean(values);
    double squares = 0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    return std::sqrt(squares / (values.size() - 1));
}

// After the calls, as the library follows repetitions: of two or more, their mean, median,
// standard deviation and coefficient of variation; then the end of the document.
void PrintJsonAggregates(const CallsRequest& request, const std::vector<TimedCall>& calls)
{
    if (calls.size() >= 2) {
        std::vector<double> realMs, cpuMs;
        for (const TimedCall& call : calls) {
            realMs.push_back(call.microseconds / 1000.0);
            cpuMs.push_back(call.cpuMicroseconds / 1000.0);
        }
        const int count = static_cast<int>(calls.size());
        PrintJsonRun(request, "aggregate", 0, "mean", "time", count, Mean(realMs), Mean(cpuMs));
        std::printf("}");
        PrintJsonRun(request, "aggregate", 0, "median", "time", count, Median(realMs), Median(cpuMs));
        std::printf("}");
        PrintJsonRun(request, "aggregate", 0, "stddev", "time", count, StandardDeviation(realMs),
                     StandardDeviation(cpuMs));
        std::printf("}");
        PrintJsonRun(request, "aggregate", 0, "cv", "percentage", count, StandardDeviation(realMs) / Mean(realMs),
                     StandardDeviation(cpuMs) / Mean(cpuMs));
        std::printf("}");
    }
    std::printf("\n  ]\n}\n");
}

// After the calls of the text form: their fastest, median and slowest, and a line when
// they spread so far that the machine was busy. No multiple of Long Integer's median: that
// takes the long workload's calls beside these, as the window's copy has them.
void PrintTextSummary(const CallsRequest& request, const std::vector<TimedCall>& calls)
{
    if (calls.empty())
        return;
    std::vector<std::int64_t> microseconds;
    for (const TimedCall& call : calls)
        microseconds.push_back(call.microseconds);
    const RunSummary summary = Summarise(microseconds);
    std::printf("\n");
    const std::string unit = std::string(" ") + MicrosecondsUnit;
    PrintRow(request.format, {"Workload", "Calls", "Fastest" + unit, "Median" + unit, "Slowest" + unit});
    PrintRow(request.format, {request.workload->name, std::to_string(summary.runs), std::to_string(summary.fastest),
                              std::to_string(summary.median), std::to_string(summary.slowest)});
    if (RunsSpread(summary)) {
        char busyLine[160];
        std::snprintf(busyLine, sizeof busyLine,
                      "The machine was busy: the calls spread by more than %g times from the fastest to the slowest, "
                      "and so do their figures.",
                      SpreadLimit);
        PrintRow(request.format, {busyLine});
    }
}

void PrintSummary(const CallsRequest& request, const std::vector<TimedCall>& calls)
{
    if (request.format == Format::Json)
        PrintJsonAggregates(request, calls);
    else if (request.format == Format::Text)
        PrintTextSummary(request, calls);
}

// The one line that says the standard output was lost, with its reason where one is known.
void ReportLostOutput(int reason)
{
    std::fprintf(stderr, "tembrel-bench: error: the standard output could not be written%s%s\n",
                 reason ? ": " : "", reason ? std::strerror(reason) : "");
}

} // namespace

std::vector<ContextEntry> ProgramContext()
{
    std::vector<ContextEntry> entries = {{"version", ProgramVersion(), false}};
    for (const MachineRow& row : MachineRows()) {
        std::string key = row.label;
        for (char& c : key)
            c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        entries.push_back({key, row.value, row.count});
    }
    return entries;
}

const ProgressSink& KeepLastText()
{
    static const ProgressSink keep = [](const std::string& text) { lastProgress = text; };
    return keep;
}

const PumpEvents& PumpNothing()
{
    static const PumpEvents nothing = [] {};
    return nothing;
}

const std::string& LastProgress()
{
    return lastProgress;
}

bool AsksForCalls(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view value;
        if (FindValuedOption(argv[i], value) || std::string_view(argv[i]) == "--micros")
            return true;
    }
    return false;
}

bool HasOption(int argc, char** argv, const char* option)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return true;
    return false;
}

int PrintVersion()
{
    std::printf("tembrel-bench %s\n", ProgramVersion());
    return CloseStandardOutput(0);
}

int RunCalls(int argc, char** argv)
{
    CallsRequest request;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view value;
        if (const ValuedOption* option = FindValuedOption(argument, value)) {
            if (!Take(request, option->option, value))
                return Refuse(std::string(argument) + ": expected " + option->expected);
        } else if (argument == "--micros") {
            request.micros = true;
        } else {
            return Refuse("unrecognized command-line flag: " + std::string(argument));
        }
    }
    if (!request.workload)
        return Refuse("--workload=long|short|variant is missing");
    if (request.calls < 0)
        return Refuse("--calls=N is missing");

    for (int call = 0; call < request.warmup; ++call)
        Call(*request.workload);
    if (request.format == Format::Text || request.format == Format::Csv)
        request.facts = FactValues(request);
    PrintHeader(request, argv[0]);
    std::vector<TimedCall> calls;
    for (int call = 1; call <= request.calls; ++call) {
        calls.push_back(Call(*request.workload));
        PrintCall(request, call, calls.back());
        FlushOrEnd();
    }
    PrintSummary(request, calls);
    return CloseStandardOutput(0);
}

int CloseStandardOutput(int status)
{
    errno = 0;
    bool lost = std::fflush(stdout) != 0 || std::ferror(stdout);
    int reason = errno;
    // Flushed, nothing is pending: when the descriptor was never open, nothing was lost.
    if (std::fclose(stdout) != 0 && !lost && errno != EBADF) {
        lost = true;
        reason = errno;
    }
    if (!lost)
        return status;
    ReportLostOutput(reason);
    return 1;
}

void FlushOrEnd()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return;
    ReportLostOutput(errno);
    std::_Exit(1);
}
