#pragma once

// The form of tembrel-bench that every build has: exactly N calls of one workload, each
// timed by the stopwatch and printed as the window shows it; with --format, also each
// call's microseconds and the machine they ran on: as tab-separated text with the calls'
// summary, as one CSV table, or as Google Benchmark's JSON.

#include <string>
#include <vector>

#include "workload.h"

struct NamedWorkload {
    const char* name;
    Workload run;
};

extern const NamedWorkload namedWorkloads[3];

// Its usage text, as --help and a wrong argument print it.
extern const char* const callsForm;

// Whether the arguments ask for this form.
bool AsksForCalls(int argc, char** argv);

// Whether one of the arguments is exactly `option` ("--help", "--version"): it is answered
// whatever else is given, as other command-line programs answer it.
bool HasOption(int argc, char** argv, const char* option);

// --version: the program and its version on standard output; the exit status.
int PrintVersion();

// Runs the calls; the exit status: 0, 1 when the output could not be written, or 2 for
// arguments that are not this form, after a line that names the wrong one and the usage.
int RunCalls(int argc, char** argv);

// Closes the standard output at the end of the program: the status given, or 1 with a line
// on standard error when what the program wrote there could not be written. Standard
// output closed before the start is no error while nothing is written to it.
int CloseStandardOutput(int status);

// Hands what the program printed on to the standard output at once; where it could not be
// written, ends the program with status 1 after CloseStandardOutput's line. A reader that
// has gone (with SIGPIPE ignored) or a full disk ends the calls at the next one, not after
// thousands of calls that nobody reads.
void FlushOrEnd();

// What the program adds to the context of Google Benchmark's JSON, in both its forms: its
// version, then the machine's facts as MachineRows gives them, each keyed by its label in
// lower case with '_' for a space ("Processor": "processor"). A count is a number.
struct ContextEntry {
    std::string key;
    std::string value;
    bool number;
};
std::vector<ContextEntry> ProgramContext();

// A progress sink that keeps the last text and a pump that does nothing, as headless
// calls have them.
const ProgressSink& KeepLastText();
const PumpEvents& PumpNothing();
const std::string& LastProgress();
