// Where the time of a run goes, measured inside the real program on the platform at hand
// (written for Windows and Wine, where no tracing library can be preloaded; it runs on
// Linux too). In one process, with the window shown, for each test and six times each:
//   headless        the workload with no pump and no texts
//   Qt pump         the workload pumping with a plain QCoreApplication::processEvents()
//   program pump    the workload pumping with the program's own PumpWindowEvents
//   texts           the same, with its progress texts set in a box on the window, as a
//                   run sets them, and the screen brought up to date at its end
//   asking          the workload asking once per pass whether the window system has
//                   anything waiting (WindowMessagesMayWait) and doing nothing else: the
//                   least that a pump which handles every pending event can cost. (Under
//                   Wine each question is a round trip to its server; asked between
//                   passes it costs more than the same questions asked in a tight loop.)
//   window          a click of the test's button, the very handler a user's click runs:
//                   the figure the window shows, and the time the click took
// and prints the medians. A run's overhead is its window figure less the headless time;
// its target, what asking costs over headless, plus 1 ms.
//
//   tembrel-run-parts

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "application.h"
#include "boxfamily.h"
#include "frmtembrel.h"
#include "modtime.h"
#include "eventpump.h"
#include "windowmessages.h"
#include "workload.h"

namespace {

constexpr int Runs = 6; // as many as the window allows each test

// Each test under the name that the printed table gives it (bench-wine.sh reads these
// names); its workload, its button and its boxes are the window's.
struct TestUnderMeasure {
    const char* name;
    TestKind test;
};

constexpr TestUnderMeasure MeasuredTests[] = {
    {"Long", TestKind::Lng},
    {"Short", TestKind::Int},
    {"Variants", TestKind::Var},
};

using Clock = std::chrono::steady_clock;

template <typename Work>
double Microseconds(Work work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Lets the window settle as it does between a user's clicks: the loop waits for events.
void Settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The figure of an Elapsed box, ".004 seconds" or ",004 seconds", in milliseconds.
double FigureMs(const QString& text)
{
    double ms = 0;
    for (QChar c : text.section(' ', 0, 0))
        if (c.isDigit())
            ms = ms * 10 + c.digitValue();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    modTime::BindCount();
    auto application = StartApplication(argc, argv);
    frmTembrel window;
    window.show();
    Settle(500);

    const ProgressSink noText = [](const std::string&) {};
    const PumpEvents noPump = [] {};
    const PumpEvents qtPump = [] { QCoreApplication::processEvents(); };
    const PumpEvents programPump = PumpWindowEvents;
    const PumpEvents askOnly = [] {
        volatile bool waiting = WindowMessagesMayWait();
        (void)waiting;
    };

    // A text box on the window, over its top-left corner, for the progress texts.
    auto* textBox = new QLineEdit(&window);
    textBox->setReadOnly(true);
    textBox->setGeometry(0, 0, 90, 20);
    textBox->show();
    const ProgressSink boxText = [textBox](const std::string& text) {
        SetBoxTextByNextUpdate(textBox, QString::fromStdString(text));
    };

    std::printf("%-9s %10s %10s %10s %10s %10s %10s %10s %10s %10s\n", "test", "headless", "Qt pump",
                "asking", "prog pump", "texts", "window", "click", "overhead", "target");
    std::printf("%-9s %10s %10s %10s %10s %10s %10s %10s %10s %10s\n", "", "us", "us", "us", "us",
                "us", "ms", "us", "ms", "ms");
    for (const TestUnderMeasure& test : MeasuredTests) {
        std::vector<double> headless, asking, qtPumped, programPumped, texts, figures, clicks;
        const Workload workload = frmTembrel::TestWorkload(test.test);
        QPushButton* button = window.TestButton(test.test);
        for (int run = 0; run < Runs; ++run) {
            headless.push_back(Microseconds([&] { workload(noText, noPump); }));
            asking.push_back(Microseconds([&] { workload(noText, askOnly); }));
            qtPumped.push_back(Microseconds([&] { workload(noText, qtPump); }));
            programPumped.push_back(Microseconds([&] { workload(noText, programPump); }));
            Settle(20);
            texts.push_back(Microseconds([&] {
                workload(boxText, programPump);
                EndPacingAndUpdateScreen();
            }));
            clicks.push_back(Microseconds([&] { button->click(); }));
            Settle(50);
            QLineEdit* box = window.ResultBox(test.test, BoxRole::Elapse, run);
            figures.push_back(box ? FigureMs(box->text()) : -1);
        }
        const double overheadMs = Median(figures) - Median(headless) / 1000;
        const double targetMs = (Median(asking) - Median(headless)) / 1000 + 1;
        std::printf("%-9s %10.0f %10.0f %10.0f %10.0f %10.0f %10.1f %10.0f %10.2f %10.2f\n", test.name,
                    Median(headless), Median(qtPumped), Median(asking), Median(programPumped), Median(texts),
                    Median(figures), Median(clicks), overheadMs, targetMs);
    }
    std::fflush(stdout);
    EndProgramNow(0);
}
