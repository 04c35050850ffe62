#pragma once

// A failure ends the program: one line on standard error, a notice on screen while the
// window exists, then a non-zero exit. Nothing in the program catches a failure.
[[noreturn, gnu::cold]] void ReportFailure(const char* what);

// The signed overflow of a counter's addition.
[[noreturn, gnu::cold]] void RaiseOverflow();

// The window installs a notice (a message box) for as long as it exists.
using FailureNotice = void (*)(const char* what);
void SetFailureNotice(FailureNotice notice);
