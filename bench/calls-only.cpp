// tembrel-bench where the Google Benchmark library is not at hand: its --workload form
// alone (see calls.h).

#include <cstdio>
#include <string_view>

#include "calls.h"
#include "modtime.h"

int main(int argc, char** argv)
{
    modTime::BindCount();
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(callsForm, stdout);
        return CloseStandardOutput(0);
    }
    return RunCalls(argc, argv);
}
