#include <QtTest>

#include <clocale>

#include "controlledcount.h"
#include "modtime.h"
#include "runtest.h"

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
    window.FocusEnd = [](TestKind, std::int16_t column) { runLog << QString("focus End %1").arg(column); };
    window.Pump = [] { runLog << "pump"; };
    return window;
}

void ProbeWorkload(const ProgressSink& progress, const PumpEvents& pump)
{
    runLog << "workload";
    pump();
    progress("10");
    countNow += 1234;
}

} // namespace

class TestRuns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        std::setlocale(LC_ALL, "C");
        modTime::CountSource = ControlledCount;
        onCountRead = [] { runLog << QString("count %1").arg(countNow); };
    }

    void init() { runLog.clear(); }

    void shouldRunInOrder_data()
    {
        QTest::addColumn<TestKind>("test");
        QTest::addColumn<int>("runsBefore");
        QTest::addColumn<QStringList>("expected");
        const QStringList column0{
            "count 0", "text Start 0 (time)", "show Start 0", "show Elapse 0", "workload", "pump",
            "text Elapse 0 10", "show Stop 0", "text Stop 0 (time)", "count 1234", "text Elapse 0 1.234 seconds",
            "focus End 0"};
        QTest::newRow("first run: column 0, nothing prepared") << TestKind::Int << 0 << column0;
        const QStringList column3{
            "prepare 3", "count 5000", "text Start 3 (time)", "show Start 3", "show Elapse 3", "workload", "pump",
            "text Elapse 3 10", "show Stop 3", "text Stop 3 (time)", "count 6234", "text Elapse 3 1.234 seconds",
            "focus End 3"};
        QTest::newRow("fourth run: column 3 prepared before the mark") << TestKind::Var << 3 << column3;
        QTest::newRow("seventh run: refused, nothing happens") << TestKind::Lng << 6 << QStringList{};
    }

    void shouldRunInOrder()
    {
        QFETCH(TestKind, test);
        QFETCH(int, runsBefore);
        QFETCH(QStringList, expected);
        countNow = 0;
        RunWindow window = RecordingWindow();
        window.*Tests[int(test)].runs = std::int16_t(runsBefore);
        RunTest(window, test, ProbeWorkload);
        QCOMPARE(runLog, expected);
        QCOMPARE(int(window.*Tests[int(test)].runs), std::min(runsBefore + 1, 6));
        // The other tests' counters stay as they were.
        for (const TestRow& other : Tests)
            if (other.test != test)
                QCOMPARE(int(window.*other.runs), 0);
    }
};

QTEST_GUILESS_MAIN(TestRuns)
#include "tst_runs.moc"
