#include <QtTest>

#include <string>
#include <vector>

#include "workload.h"

Q_DECLARE_METATYPE(Workload)

// What a workload did, in order: "pump" for each call of the pump, then the texts.
using Log = std::vector<std::string>;

// The log that every workload must leave: 200 pumps, and after the pump of every tenth
// pass that pass's number.
static Log ExpectedLog()
{
    Log log;
    for (int pass = 1; pass <= 200; ++pass) {
        log.push_back("pump");
        if (pass % 10 == 0)
            log.push_back(std::to_string(pass));
    }
    return log;
}

class TestWorkloads : public QObject {
    Q_OBJECT

private slots:
    void shouldPumpAndReportEveryPass_data()
    {
        QTest::addColumn<Workload>("workload");
        QTest::newRow("Long Integer") << Workload(RunLongWorkload);
        QTest::newRow("Short Integer") << Workload(RunShortWorkload);
        QTest::newRow("Variants") << Workload(RunVariantWorkload);
    }

    void shouldPumpAndReportEveryPass()
    {
        QFETCH(Workload, workload);
        for (int call = 1; call <= 2; ++call) { // a second call starts again from pass 1
            Log log;
            workload([&](const std::string& text) { log.push_back(text); },
                     [&] { log.push_back("pump"); });
            QCOMPARE(log, ExpectedLog());
        }
    }

    void shouldContinueAfterARunNestedInItsPump_data() { shouldPumpAndReportEveryPass_data(); }

    // A run started from inside the pump has its own counters: it shows its own 20
    // texts, and the interrupted run goes on from its pass with its remaining texts.
    void shouldContinueAfterARunNestedInItsPump()
    {
        QFETCH(Workload, workload);
        Log outer, nested;
        int pumps = 0;
        workload([&](const std::string& text) { outer.push_back(text); },
                 [&] {
                     outer.push_back("pump");
                     if (++pumps == 25)
                         workload([&](const std::string& text) { nested.push_back(text); },
                                  [&] { nested.push_back("pump"); });
                 });
        QCOMPARE(outer, ExpectedLog());
        QCOMPARE(nested, ExpectedLog());
    }
};

QTEST_GUILESS_MAIN(TestWorkloads)
#include "tst_workloads.moc"
