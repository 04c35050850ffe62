// tembrel-window-parts: where the time of a run goes in the real window, measured inside
// the real program, on Linux and on Windows alike (no tracing library can be preloaded
// into a Windows program). bench-window.py starts it on a desktop of its own and reads
// what it prints. With the window shown, for each test and six times each, it times (as
// the mean of two calls each)
//   headless   the test's workload with no pump and no texts
//   asking     the same, asking once a pass whether the window system has anything
//              waiting (WindowMessagesMayWait) and doing nothing else: the least that a
//              pump which handles every pending event can cost
// and then makes one run of the test: by the button's click(), the very handler a user's
// click runs, or, with --from-outside, as the driver starts it through the X server (by the
// test's access key or a click of the mouse on its button), once the program has printed
// "ready TEST RUN KEY X Y": the access key as xdotool names it, and the button's centre on
// the screen. Of each run it prints one line,
//   run TEST RUN figure=US box=MS headless=US asking=US pumps=N pumped=US quarters=US,US,US,US
//       busy=N busied=US events=TYPE:N,...
// figure: the run's duration as the window keeps it for its copied results; box: the
// figure its Elapsed box shows, in whole milliseconds; pumps, pumped: the run's calls of
// its pump and the time inside them, and that time by quarters of the run's pumps; busy,
// busied: the pumps that delivered an event; events: the events they delivered, by type (an
// event that goes up to a widget's parents counts at each). Last it prints "end".
//
//   tembrel-window-parts [--from-outside]

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeySequence>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "application.h"
#include "boxfamily.h"
#include "frmtembrel.h"
#include "modtime.h"
#include "eventpump.h"
#include "windowmessages.h"
#include "workload.h"

namespace {

// Each test under the name that bench-window.py prints it by.
struct TestUnderMeasure {
    const char* name;
    TestKind test;
};

constexpr TestUnderMeasure MeasuredTests[] = {
    {"Long", TestKind::Lng},
    {"Short", TestKind::Int},
    {"Variants", TestKind::Var},
};

constexpr int WaitForRunMs = 30000;

using Clock = std::chrono::steady_clock;

template <typename Work>
double Microseconds(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// What the measuring sees of the run under way.
struct RunSeen {
    std::int64_t figureUs = -1;
    std::vector<double> pumpUs; // each of the run's pumps, in order
    int busyPumps = 0;
    double busiedUs = 0;
    bool insidePump = false;
    int eventsInPump = 0;
    std::map<int, int> eventsByType;
    bool ended = false;
    QEventLoop* waiting = nullptr; // the loop waiting for a run started from outside
};

RunSeen seen;

// Qt's way of seeing every event. The window's own watch, installed at the first pump and
// so asked first, holds back the repaint requests of a run: these are not counted.
struct PumpedEvents : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (seen.insidePump) {
            ++seen.eventsInPump;
            ++seen.eventsByType[event->type()];
        }
        return false;
    }
};

// Lets the window settle as it does between a user's clicks: the loop waits for events.
void Settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The figure of an Elapsed box, ".004 seconds" or ",004 seconds", in milliseconds.
int FigureMs(const QString& text)
{
    int ms = 0;
    for (QChar c : text.section(' ', 0, 0))
        if (c.isDigit())
            ms = ms * 10 + c.digitValue();
    return ms;
}

std::string EventsText()
{
    const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    std::string text;
    for (const auto& [type, count] : seen.eventsByType) {
        const char* name = types.valueToKey(type);
        if (!text.empty())
            text += ',';
        text += name ? name : std::to_string(type);
        text += ':';
        text += std::to_string(count);
    }
    return text.empty() ? "-" : text;
}

// The run's own operations, each doing what the window's does and noting what it saw.
void WatchRuns(frmTembrel& window)
{
    RunWindow& runs = window.runs;
    runs.Pump = [] {
        const int eventsBefore = seen.eventsInPump;
        seen.insidePump = true;
        const double us = Microseconds(PumpWindowEvents);
        seen.insidePump = false;
        seen.pumpUs.push_back(us);
        if (seen.eventsInPump != eventsBefore) {
            ++seen.busyPumps;
            seen.busiedUs += us;
        }
    };
    runs.KeepDuration = [keep = runs.KeepDuration](TestKind test, std::int16_t column, std::int64_t us) {
        keep(test, column, us);
        seen.figureUs = us;
    };
    runs.ShowEndOfRun = [end = runs.ShowEndOfRun](TestKind test, std::int16_t column) {
        end(test, column);
        seen.ended = true;
        if (seen.waiting)
            seen.waiting->quit();
    };
}

[[noreturn]] void Fail(const char* what)
{
    std::printf("error %s\n", what);
    std::fflush(stdout);
    EndProgramNow(1);
}

// Makes the run, or has the driver make it, and returns once it has ended.
void MakeRun(bool fromOutside, const TestUnderMeasure& test, int run, QPushButton* button)
{
    seen = RunSeen{};
    if (!fromOutside) {
        button->click();
    } else {
        const QString key = QKeySequence::mnemonic(button->text()).toString(QKeySequence::PortableText).toLower();
        const QPoint centre = button->mapToGlobal(button->rect().center());
        QEventLoop loop;
        seen.waiting = &loop;
        QTimer::singleShot(WaitForRunMs, &loop, &QEventLoop::quit);
        std::printf("ready %s %d %s %d %d\n", test.name, run + 1, qPrintable(key), centre.x(), centre.y());
        std::fflush(stdout);
        loop.exec();
        seen.waiting = nullptr;
    }
    if (!seen.ended)
        Fail("no run ended within 30 s of its start");
}

} // namespace

int main(int argc, char** argv)
{
    const bool fromOutside = argc == 2 && std::strcmp(argv[1], "--from-outside") == 0;
    if (argc > 2 || (argc == 2 && !fromOutside)) {
        std::fprintf(stderr, "usage: tembrel-window-parts [--from-outside]\n");
        return 2;
    }
    modTime::BindCount();
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    WatchRuns(window);
    PumpedEvents pumpedEvents;
    qApp->installEventFilter(&pumpedEvents);
    window.show();
    Settle(500);
    for (int waited = 0; !window.isActiveWindow(); waited += 50) {
        if (waited > 10000)
            Fail("the window never became active");
        Settle(50);
    }

    const ProgressSink noText = [](const std::string&) {};
    const PumpEvents noPump = [] {};
    const PumpEvents askOnly = [] {
        volatile bool waiting = WindowMessagesMayWait();
        (void)waiting;
    };
    for (const TestUnderMeasure& test : MeasuredTests) {
        const Workload workload = frmTembrel::TestWorkload(test.test);
        QPushButton* button = window.TestButton(test.test);
        for (int run = 0; run < RunsPerTest; ++run) {
            // In the order headless, asking, asking, headless: a drift of the machine's speed
            // over the four calls changes both means alike.
            double headless = Microseconds([&] { workload(noText, noPump); });
            double asking = Microseconds([&] { workload(noText, askOnly); });
            asking = (asking + Microseconds([&] { workload(noText, askOnly); })) / 2;
            headless = (headless + Microseconds([&] { workload(noText, noPump); })) / 2;
            Settle(50);
            MakeRun(fromOutside, test, run, button);
            const QLineEdit* box = window.ResultBox(test.test, BoxRole::Elapse, run);
            double quarterUs[4] = {};
            const std::size_t pumps = seen.pumpUs.size();
            for (std::size_t pump = 0; pump < pumps; ++pump)
                quarterUs[pump * 4 / pumps] += seen.pumpUs[pump];
            std::printf("run %s %d figure=%lld box=%d headless=%.0f asking=%.0f pumps=%d pumped=%.0f "
                        "quarters=%.0f,%.0f,%.0f,%.0f busy=%d busied=%.0f events=%s\n",
                        test.name, run + 1, static_cast<long long>(seen.figureUs), box ? FigureMs(box->text()) : -1,
                        headless, asking, static_cast<int>(pumps), quarterUs[0] + quarterUs[1] + quarterUs[2] + quarterUs[3],
                        quarterUs[0], quarterUs[1], quarterUs[2], quarterUs[3], seen.busyPumps, seen.busiedUs,
                        EventsText().c_str());
            std::fflush(stdout);
            Settle(50);
        }
    }
    std::printf("end\n");
    std::fflush(stdout);
    EndProgramNow(0);
}
