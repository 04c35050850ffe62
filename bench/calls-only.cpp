// tembrel-bench where the Google Benchmark library is not at hand: its --workload form
// alone (see calls.h).

#include <cstdio>

#include "calls.h"
#include "modtime.h"

int main(int argc, char** argv)
{
    modTime::BindCount();
    if (HasOption(argc, argv, "--help")) {
        std::fputs(callsForm, stdout);
        return CloseStandardOutput(0);
    }
    if (HasOption(argc, argv, "--version"))
        return PrintVersion();
    return RunCalls(argc, argv);
}
