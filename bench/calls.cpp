#include "calls.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "modtime.h"
#include "runtest.h"

const NamedWorkload namedWorkloads[3] = {
    {"long", RunLongWorkload},
    {"short", RunShortWorkload},
    {"variant", RunVariantWorkload},
};

const char* const callsForm =
    "usage: tembrel-bench --workload=long|short|variant --calls=N [--micros]\n"
    "         exactly N calls of one workload, each timed by the stopwatch and\n"
    "         printed as the window shows it (\".004 seconds\"); with --micros,\n"
    "         each line also gives, after a tab, the call's time in microseconds\n"
    "         (steady clock)\n";

namespace {

std::string lastProgress;

const NamedWorkload* FindWorkload(std::string_view name)
{
    for (const NamedWorkload& workload : namedWorkloads)
        if (name == workload.name)
            return &workload;
    return nullptr;
}

int Usage()
{
    std::fputs(callsForm, stderr);
    return 2;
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
        std::string_view argument = argv[i];
        if (argument.starts_with("--workload=") || argument.starts_with("--calls=") || argument == "--micros")
            return true;
    }
    return false;
}

int RunCalls(int argc, char** argv)
{
    const NamedWorkload* workload = nullptr;
    long calls = -1;
    bool micros = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--workload=")) {
            workload = FindWorkload(argument.substr(std::strlen("--workload=")));
        } else if (argument.starts_with("--calls=")) {
            std::string_view number = argument.substr(std::strlen("--calls="));
            auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), calls);
            if (error != std::errc() || end != number.data() + number.size() || calls < 0)
                return Usage();
        } else if (argument == "--micros") {
            micros = true;
        } else {
            return Usage();
        }
    }
    if (!workload || calls < 0)
        return Usage();
    for (long call = 0; call < calls; ++call) {
        auto begin = std::chrono::steady_clock::now();
        std::int32_t mark = modTime::MarkStart();
        workload->run(KeepLastText(), PumpNothing());
        float seconds = modTime::ElapsedSeconds(mark);
        auto end = std::chrono::steady_clock::now();
        if (micros)
            std::printf("%s\t%lld\n", ElapsedText(seconds).c_str(),
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(end - begin).count()));
        else
            std::printf("%s\n", ElapsedText(seconds).c_str());
    }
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
    std::fprintf(stderr, "tembrel-bench: error: the standard output could not be written%s%s\n",
                 reason ? ": " : "", reason ? std::strerror(reason) : "");
    return 1;
}
