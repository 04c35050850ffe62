#include <QApplication>

#include <cstdio>
#include <cstring>

#include "application.h"
#include "failure.h"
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

// The fewest files that a start of the window holds open at once beyond those open before
// it (the standard three), measured with ulimit -n: on X11 5 (its connection, GLib's
// wakeup, a font file...), on Wayland 11. With fewer, every start ended inside Qt
// or GLib, in a trap or a crash, without a word of ours. Which window system Qt takes is
// known beforehand where QT_QPA_PLATFORM names Wayland alone; otherwise the fewer count.
static int FilesToStart()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.startsWith("wayland") && !platform.contains(';') ? 11 : 5;
}

// Whether the program may open the files its start needs; if not, says so in one line.
static bool MayOpenFilesToStart()
{
    const int needed = FilesToStart();
    long limit = 0;
    const int openable = OpenableFiles(needed, limit);
    if (openable >= needed)
        return true;
    std::fprintf(stderr,
                 "tembrel: the window cannot be opened: at the limit of %ld open files (ulimit -n) the program may "
                 "open %d more, and a start needs %d\n",
                 limit, openable, needed);
    return false;
}

int main(int argc, char** argv)
{
    if (int status = AnswerArguments(argc, argv); status >= 0)
        return status;
    if (!MayOpenFilesToStart())
        return 1;
    modTime::BindCount();
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    window.show();
    return application->exec();
}
