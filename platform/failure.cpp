#include "failure.h"

#include <cstdio>
#include <cstdlib>

static FailureNotice installedNotice = nullptr;

void SetFailureNotice(FailureNotice notice)
{
    installedNotice = notice;
}

void ReportFailure(const char* what)
{
    std::fprintf(stderr, "tembrel: %s\n", what);
    std::fflush(stderr);
    if (FailureNotice notice = installedNotice) {
        installedNotice = nullptr; // a failure inside the notice must not recurse
        notice(what);
    }
    std::_Exit(EXIT_FAILURE);
}

void RaiseOverflow()
{
    ReportFailure("Overflow");
}
