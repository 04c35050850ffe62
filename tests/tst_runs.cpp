#include <QtTest>

#include <clocale>
#include <utility>

#include "controlledcount.h"
#include "modtime.h"
#include "runtest.h"

// Lets TestKind be a column of test data, which QTest stores by metatype.
Q_DECLARE_METATYPE(TestKind)

// A window of our own that records what a run asks of it, and a count that the fake's
// operations move on, so that the test sees what falls inside the measured interval.
namespace {

QStringList runLog;

const char* RoleName(BoxRole role)
{
    return role == BoxRole::Start ? "Start" : role == BoxRole::Stop ? "Stop" : "Elapse";
}

RunWindow RecordingWindow()
{
    RunWindow window;
    window.PrepareColumn = [](TestKind, std::int16_t column) {
        runLog << QString("prepare %1").arg(column);
        countNow += 5000; // not to be timed
    };
    window.SetBoxText = [](TestKind, BoxRole role, std::int16_t column, const std::string& text) {
        QString shown = QString::fromStdString(text);
        if (role != BoxRole::Elapse)
            shown = shown.count(':') == 2 ? "(time)" : shown;
        runLog << QString("text %1 %2 %3").arg(RoleName(role)).arg(column).arg(shown);
    };
    window.ShowBox = [](TestKind, BoxRole role, std::int16_t column) {
        runLog << QString("show %1 %2").arg(RoleName(role)).arg(column);
    };
    window.ShowEndOfRun = [](TestKind, std::int16_t column) { runLog << QString("end of run %1").arg(column); };
    window.KeepDuration = [](TestKind, std::int16_t column, std::int64_t) { runLog << QString("duration %1").arg(column); };
    window.MarkInterrupted = [](TestKind test, std::int16_t column) {
        const char* tags[TestCount] = {"Lng", "Int", "Var"};
        runLog << QString("interrupted %1 %2").arg(tags[int(test)]).arg(column);
    };
    window.Pump = [] { runLog << "pump"; };
    return window;
}

// Stands in for the timed work: it pumps once, reports "10", which must reach the Elapse box, and
// then moves the count on by the 1234 ms that the final text shows.
void ProbeWorkload(const ProgressSink& progress, const PumpEvents& pump)
{
    runLog << "workload";
    pump();
    progress("10");
    countNow += 1234;
}

// The runs that the pumps start, as a click that a pump delivers starts them: by how deep
// the pumping run is nested (0: the outermost), each list one run after the other, by the
// first pump at its depth; and the window they run in.
QList<QList<TestKind>> startedInPump;
RunWindow* pumpingWindow = nullptr;
int depth = 0;

void NestingWorkload(const ProgressSink&, const PumpEvents& pump)
{
    pump();
}

void PumpStartingRuns()
{
    if (depth < startedInPump.size()) {
        const QList<TestKind> tests = std::exchange(startedInPump[depth], {});
        ++depth;
        for (TestKind test : tests)
            RunTest(*pumpingWindow, test, NestingWorkload);
        --depth;
    }
}

} // namespace

class TestRuns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The expected texts have a decimal point, while QCoreApplication takes its locale from
        // the environment, which may use a comma.
        std::setlocale(LC_ALL, "C");
        modTime::CountSource = ControlledCount;
        // Logs each reading with its value, so the list shows where the mark and the final reading
        // fall among the window's calls.
        onCountRead = [] { runLog << QString("count %1").arg(countNow); };
    }

    void init() { runLog.clear(); }

    // Each row gives the run counters before the run and after it: LngRuns, IntRuns, VarRuns.
    void shouldRunInOrder_data()
    {
        QTest::addColumn<TestKind>("test");
        QTest::addColumn<QList<int>>("runsBefore");
        QTest::addColumn<QList<int>>("runsAfter");
        QTest::addColumn<QStringList>("expected");
        const QStringList column0{
            "count 0", "text Start 0 (time)", "show Start 0", "show Elapse 0", "workload", "pump",
            "text Elapse 0 10", "show Stop 0", "text Stop 0 (time)", "count 1234", "text Elapse 0 1.234 seconds", "duration 0",
            "end of run 0"};
        QTest::newRow("first run: column 0, nothing prepared")
            << TestKind::Int << QList<int>{0, 0, 0} << QList<int>{0, 1, 0} << column0;
        const QStringList column3{
            "prepare 3", "count 5000", "text Start 3 (time)", "show Start 3", "show Elapse 3", "workload", "pump",
            "text Elapse 3 10", "show Stop 3", "text Stop 3 (time)", "count 6234", "text Elapse 3 1.234 seconds", "duration 3",
            "end of run 3"};
        // The counter before the run is the column: VarRuns 3 gives column 3 and becomes 4. The
        // mark is 5000 and the last reading 6234, so 1.234 seconds are shown.
        QTest::newRow("fourth run: column 3 prepared before the mark")
            << TestKind::Var << QList<int>{1, 5, 3} << QList<int>{1, 5, 4} << column3;
        // VarRuns is already 6, the value at which a run is refused, yet the Long run goes ahead
        // in column 0 because only LngRuns counts for it.
        QTest::newRow("first Long run: its own counter")
            << TestKind::Lng << QList<int>{0, 4, 6} << QList<int>{1, 4, 6} << column0;
        // At 6 the run leaves no trace: the count is not read, no box is touched and the counter
        // stays 6.
        QTest::newRow("seventh run: refused, nothing happens")
            << TestKind::Lng << QList<int>{6, 2, 0} << QList<int>{6, 2, 0} << QStringList{};
    }

    void shouldRunInOrder()
    {
        QFETCH(TestKind, test);
        QFETCH(QList<int>, runsBefore);
        QFETCH(QList<int>, runsAfter);
        QFETCH(QStringList, expected);
        countNow = 0;
        RunWindow window = RecordingWindow();
        window.LngRuns = std::int16_t(runsBefore[0]);
        window.IntRuns = std::int16_t(runsBefore[1]);
        window.VarRuns = std::int16_t(runsBefore[2]);
        RunTest(window, test, ProbeWorkload);
        QCOMPARE(runLog, expected);
        QCOMPARE((QList<int>{window.LngRuns, window.IntRuns, window.VarRuns}), runsAfter);
    }

    // A run takes its column before it prepares it: one started meanwhile (here from inside
    // the preparation) gets the column after it.
    void shouldGiveARunStartedWhilePreparingTheNextColumn()
    {
        countNow = 0;
        RunWindow window = RecordingWindow();
        window.LngRuns = 1;
        // The callback reaches these statics without capturing them; they outlive the call, so
        // both are set anew here.
        static RunWindow* nestedWindow;
        nestedWindow = &window;
        static bool nested;
        nested = false;
        // Copied before the member is replaced, so that the new callback can still log and move
        // the count through the first one.
        auto recordPreparation = window.PrepareColumn;
        window.PrepareColumn = [recordPreparation](TestKind test, std::int16_t column) {
            recordPreparation(test, column);
            // std::exchange returns the old flag: false in the outer run's preparation, which
            // starts the nested run, and true in the nested run's own, which therefore starts no
            // third.
            if (!std::exchange(nested, true))
                RunTest(*nestedWindow, test, ProbeWorkload);
        };
        RunTest(window, TestKind::Lng, ProbeWorkload);
        // LngRuns is 1, so the outer run takes column 1 and the nested one column 2. Both
        // preparations come before any reading, hence 10000; the nested run ends at 11234, where
        // the outer one takes its mark, and that ends at 12468. Each still shows its own 1.234
        // seconds.
        QCOMPARE(runLog, (QStringList{
            "prepare 1", "prepare 2", "count 10000", "text Start 2 (time)", "show Start 2", "show Elapse 2", "workload",
            "pump", "text Elapse 2 10", "show Stop 2", "text Stop 2 (time)", "count 11234", "text Elapse 2 1.234 seconds", "duration 2",
            "end of run 2", "count 11234", "text Start 1 (time)", "show Start 1", "show Elapse 1", "workload", "pump",
            "text Elapse 1 10", "show Stop 1", "text Stop 1 (time)", "count 12468", "text Elapse 1 1.234 seconds", "duration 1",
            "end of run 1"}));
        QCOMPARE(window.LngRuns, std::int16_t(3));
    }

    // A run started while others are under way, inside their pumps, marks each of them
    // interrupted as it begins, before its column's preparation; a run that has ended, or
    // a seventh run, which does nothing, marks none. Each row gives the outer run, the
    // run counters before it (LngRuns, IntRuns, VarRuns), and the runs started by the
    // pump at each depth; the log's marks and preparations are compared.
    void shouldMarkEveryRunUnderWayInterrupted_data()
    {
        QTest::addColumn<TestKind>("test");
        QTest::addColumn<QList<int>>("runsBefore");
        QTest::addColumn<QList<QList<TestKind>>>("started");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("another test's run in the pump")
            << TestKind::Lng << QList<int>{0, 0, 0} << QList<QList<TestKind>>{{TestKind::Int}}
            << QStringList{"interrupted Lng 0"};
        QTest::newRow("nested twice: the innermost interrupts both")
            << TestKind::Var << QList<int>{0, 0, 0} << QList<QList<TestKind>>{{TestKind::Int}, {TestKind::Lng}}
            << QStringList{"interrupted Var 0", "interrupted Var 0", "interrupted Int 0"};
        QTest::newRow("two runs one after the other: the first has ended when the second begins")
            << TestKind::Lng << QList<int>{0, 0, 0} << QList<QList<TestKind>>{{TestKind::Int, TestKind::Var}}
            << QStringList{"interrupted Lng 0", "interrupted Lng 0"};
        QTest::newRow("the same test's next column: marked before its preparation")
            << TestKind::Lng << QList<int>{2, 0, 0} << QList<QList<TestKind>>{{TestKind::Lng}}
            << QStringList{"prepare 2", "interrupted Lng 2", "prepare 3"};
        QTest::newRow("a seventh run does nothing and interrupts nothing")
            << TestKind::Int << QList<int>{6, 0, 0} << QList<QList<TestKind>>{{TestKind::Lng}} << QStringList{};
    }

    void shouldMarkEveryRunUnderWayInterrupted()
    {
        QFETCH(TestKind, test);
        QFETCH(QList<int>, runsBefore);
        QFETCH(QList<QList<TestKind>>, started);
        QFETCH(QStringList, expected);
        RunWindow window = RecordingWindow();
        window.LngRuns = std::int16_t(runsBefore[0]);
        window.IntRuns = std::int16_t(runsBefore[1]);
        window.VarRuns = std::int16_t(runsBefore[2]);
        startedInPump = started;
        pumpingWindow = &window;
        window.Pump = PumpStartingRuns;
        RunTest(window, test, NestingWorkload);
        QStringList marks;
        for (const QString& line : runLog)
            if (line.startsWith("interrupted ") || line.startsWith("prepare "))
                marks << line;
        QCOMPARE(marks, expected);
        QCOMPARE(window.UnderWayCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestRuns)
#include "tst_runs.moc"
