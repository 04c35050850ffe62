#include "calls.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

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
    "         reported; --format gives the program, the machine and the build\n"
    "         first, then each call with its microseconds, then the calls'\n"
    "         fastest, median and slowest, as tab-separated text, CSV or JSON\n"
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
    std::int64_t microseconds;
};
TimedCall Call(const NamedWorkload& workload)
{
    const std::int32_t mark = modTime::MarkStart();
    const std::int64_t start = MonotonicMicroseconds();
    workload.run(KeepLastText(), PumpNothing());
    const float seconds = modTime::ElapsedSeconds(mark);
    const std::int64_t microseconds = MonotonicMicroseconds() - start;
    return {ElapsedText(seconds), microseconds};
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

// The start of the calls in UTC, as ISO 8601 writes it.
std::string StartedText()
{
    const std::time_t now = std::time(nullptr);
    char text[32] = "";
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
    return text;
}

// Before the calls: the program and the machine, as the window's copy names them, then
// what was called.
void PrintHeader(const CallsRequest& request)
{
    struct Fact {
        std::string label; // in the text and CSV forms
        std::string key;   // in JSON
        std::string value;
        bool number;
    };
    std::vector<Fact> facts = {{"Program", "program", std::string("tembrel-bench ") + ProgramVersion(), false}};
    for (const MachineRow& row : MachineRows()) {
        std::string key = row.label;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        facts.push_back({row.label, key, row.value, row.count});
    }
    facts.push_back({"Started", "started", StartedText(), false});
    facts.push_back({"Workload", "workload", request.workload->name, false});
    facts.push_back({"Warm-up calls", "warmup_calls", std::to_string(request.warmup), true});
    if (request.format == Format::Json) {
        std::printf("{\n");
        for (const Fact& fact : facts)
            std::printf("  \"%s\": %s,\n", fact.key.c_str(), fact.number ? fact.value.c_str() : JsonString(fact.value).c_str());
        std::printf("  \"calls\": [");
        return;
    }
    for (const Fact& fact : facts)
        PrintRow(request.format, {fact.label, fact.value});
    std::printf("\n");
    PrintRow(request.format, {"Call", "Elapsed", "Microseconds"});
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
        std::printf("%s\n    {\"call\": %d, \"elapsed\": %s, \"microseconds\": %lld}", number > 1 ? "," : "", number,
                    JsonString(call.elapsed).c_str(), static_cast<long long>(call.microseconds));
        break;
    case Format::Text:
    case Format::Csv:
        PrintRow(request.format, {std::to_string(number), call.elapsed, std::to_string(call.microseconds)});
        break;
    }
}

// After the calls: their fastest, median and slowest, and a line when they spread so far
// that the machine was busy. No multiple of Long Integer's median: that takes the long
// workload's calls beside these, as the window's copy has them.
void PrintSummary(const CallsRequest& request, const std::vector<std::int64_t>& microseconds)
{
    const bool any = !microseconds.empty();
    const RunSummary summary = any ? Summarise(microseconds) : RunSummary{};
    const bool busy = any && RunsSpread(summary);
    char busyLine[160];
    std::snprintf(busyLine, sizeof busyLine,
                  "The machine was busy: the calls spread by more than %g times from the fastest to the slowest, "
                  "and so do their figures.",
                  SpreadLimit);
    if (request.format == Format::Json) {
        std::printf("\n  ],\n");
        if (any)
            std::printf("  \"summary\": {\"calls\": %d, \"fastest_us\": %lld, \"median_us\": %lld, \"slowest_us\": "
                        "%lld, \"busy\": %s}\n}\n",
                        summary.runs, static_cast<long long>(summary.fastest), static_cast<long long>(summary.median),
                        static_cast<long long>(summary.slowest), busy ? "true" : "false");
        else
            std::printf("  \"summary\": null\n}\n");
        return;
    }
    if (!any)
        return;
    std::printf("\n");
    PrintRow(request.format, {"Workload", "Calls", "Fastest us", "Median us", "Slowest us"});
    PrintRow(request.format, {request.workload->name, std::to_string(summary.runs), std::to_string(summary.fastest),
                              std::to_string(summary.median), std::to_string(summary.slowest)});
    if (busy)
        PrintRow(request.format, {busyLine});
}

// The one line that says the standard output was lost, with its reason where one is known.
void ReportLostOutput(int reason)
{
    std::fprintf(stderr, "tembrel-bench: error: the standard output could not be written%s%s\n",
                 reason ? ": " : "", reason ? std::strerror(reason) : "");
}

} // namespace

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
    if (request.format != Format::Lines)
        PrintHeader(request);
    std::vector<std::int64_t> microseconds;
    for (int call = 1; call <= request.calls; ++call) {
        const TimedCall timed = Call(*request.workload);
        microseconds.push_back(timed.microseconds);
        PrintCall(request, call, timed);
        FlushOrEnd();
    }
    if (request.format != Format::Lines)
        PrintSummary(request, microseconds);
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
