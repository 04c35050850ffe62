#include <QApplication>

#include <cstdio>
#include <cstring>

#include "application.h"
#include "frmtembrel.h"
#include "machine.h"
#include "modtime.h"

static const char* const usage =
    "usage: tembrel\n"
    "         opens the window \"Integer versus Variant Tembrel\", which times one\n"
    "         counting workload in integers and in Variants; it needs a graphical\n"
    "         session (X11 or Wayland). tembrel-bench runs the same workloads\n"
    "         without a window.\n"
    "   or: tembrel --help | --version\n";

// The window takes no arguments. Like other command-line programs it answers --help and
// --version, with no display needed, and refuses any other argument in one line, before
// Qt could take one (-platform, -style, ...) as its own: what Qt reads from the command
// line, it reads from its environment variables as well (QT_QPA_PLATFORM, ...).
// The exit status, or -1 for none: the window opens.
static int AnswerArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "--version") != 0) {
            std::fprintf(stderr, "tembrel: error: unrecognized argument: %s (it takes --help or --version only)\n",
                         argv[i]);
            return 2;
        }
    if (argc < 2)
        return -1;
    if (std::strcmp(argv[1], "--help") == 0)
        std::fputs(usage, stdout);
    else
        std::printf("tembrel %s\n", ProgramVersion());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tembrel: error: the standard output could not be written\n");
        return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (int status = AnswerArguments(argc, argv); status >= 0)
        return status;
    modTime::BindCount();
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    window.show();
    return application->exec();
}
