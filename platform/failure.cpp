#include "failure.h"

#include <cstdio>
#include <cstdlib>

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

static const char* programName = "tembrel";
static FailureNotice installedNotice = nullptr;

void NameTheProgram(const char* name)
{
    programName = name;
}

void SetFailureNotice(FailureNotice notice)
{
    installedNotice = notice;
}

void ReportFailure(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", programName, what);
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

long OpenFileLimitReached()
{
#if defined(_WIN32)
    return 0; // a process's handles have no limit that a user sets
#else
    const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        return 0;
    }
    rlimit limit{};
    // errno still holds open's error here: it is tested first, before getrlimit can overwrite it.
    if (errno != EMFILE || getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return static_cast<long>(limit.rlim_cur);
#endif
}

int OpenableFiles(int enough, long& limit)
{
    limit = 0;
#if defined(_WIN32)
    return enough;
#else
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return enough;
    limit = static_cast<long>(files.rlim_cur);
    // A new file takes the lowest number below the limit that no open file holds.
    int openable = 0;
    for (long number = 0; number < limit && openable < enough; ++number)
        if (fcntl(static_cast<int>(number), F_GETFD) == -1 && errno == EBADF)
            ++openable;
    return openable;
#endif
}
