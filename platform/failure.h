#pragma once

// A failure ends the program: one line on standard error, a notice on screen where one can
// be shown, then a non-zero exit. Nothing in the program catches a failure.
[[noreturn, gnu::cold]] void ReportFailure(const char* what);

// The signed overflow of a counter's addition.
[[noreturn, gnu::cold]] void RaiseOverflow();

// The program whose failure it is, named at the start of the line: "tembrel" unless the
// program names itself first ("tembrel-bench").
void NameTheProgram(const char* name);

// The window installs a notice (a message box) before it builds itself, for as long as it
// exists.
using FailureNotice = void (*)(const char* what);
void SetFailureNotice(FailureNotice notice);

// The process's limit of open files where it has that many open, else 0: a library that
// found no file it needed (its fonts, say) may have been refused for that reason alone.
long OpenFileLimitReached();

// How many more files the process may open at once, counted up to `enough`, and its limit
// of open files (0: none). Windows has no such limit: `enough`.
int OpenableFiles(int enough, long& limit);
