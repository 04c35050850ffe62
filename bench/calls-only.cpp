// tembrel-bench where the Google Benchmark library is not at hand: its --workload form
// alone (see calls.h).

#include <cstdio>

#include "calls.h"
#include "failure.h"
#include "modtime.h"
#include "timeandnumbertexts.h"

int main(int argc, char** argv)
{
    // Its lines are read by other programs: the same figures on every machine, whatever
    // its regional settings, and failures under its own name.
    NameTheProgram("tembrel-bench");
    ShowFiguresWithAPoint();
    modTime::BindCount();
    if (HasOption(argc, argv, "--help")) {
        std::fputs(callsForm, stdout);
        return CloseStandardOutput(0);
    }
    if (HasOption(argc, argv, "--version"))
        return PrintVersion();
    return RunCalls(argc, argv);
}
