#include <QtTest>

#include <QTemporaryDir>

#include <sched.h>

#include <cstdlib>
#include <ctime>

#include "machine.h"

// The machine's facts as the results give them: the processors, counted two ways and each
// named for what it counts; the frequency governors as cpufreq tells them; the moment of
// the results with its offset from UTC.

// The value of the row with this label; a null string where there is none.
static QString RowValue(const std::vector<MachineRow>& rows, const char* label)
{
    for (const MachineRow& row : rows)
        if (qstrcmp(row.label, label) == 0)
            return QString::fromStdString(row.value);
    return {};
}

static const char* const Logical = "Logical processors";
static const char* const Usable = "Processors this program may use";

// The warning that follows a governor other than performance.
static const QString NotPerformance =
    "; not performance, so the processors may change their speed during a run, and its figures with it";

class tst_Machine : public QObject {
    Q_OBJECT

private slots:
    // Pinned to one CPU, as `taskset -c 12` pins it, the program may use one processor of
    // all the machine's: the one count follows the affinity, the other does not.
    void shouldCountTheProcessorsItMayUseApartFromTheMachines()
    {
        cpu_set_t own;
        CPU_ZERO(&own);
        QVERIFY(sched_getaffinity(0, sizeof own, &own) == 0);
        if (CPU_COUNT(&own) < 2)
            QSKIP("no verdict: this test may use one CPU only, so pinning it to one changes nothing");
        int first = 0;
        while (!CPU_ISSET(first, &own))
            ++first;

        const std::vector<MachineRow> unpinned = MachineRows();
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        QVERIFY(sched_setaffinity(0, sizeof one, &one) == 0);
        const std::vector<MachineRow> pinned = MachineRows();
        QVERIFY(sched_setaffinity(0, sizeof own, &own) == 0);

        QCOMPARE(RowValue(unpinned, Usable), QString::number(CPU_COUNT(&own)));
        QCOMPARE(RowValue(pinned, Usable), QString("1"));
        QVERIFY2(RowValue(unpinned, Logical).toUInt() >= unsigned(CPU_COUNT(&own)),
                 qPrintable(RowValue(unpinned, Logical)));
        QCOMPARE(RowValue(pinned, Logical), RowValue(unpinned, Logical));
    }

    // Each processor's governor in a folder laid out as /sys/devices/system/cpu, "-" for a
    // processor without cpufreq; the processors the program may use; what the row says.
    void shouldNameTheGovernorsOfTheProcessorsItMayUse_data()
    {
        QTest::addColumn<QStringList>("governors");
        QTest::addColumn<QList<unsigned>>("usable");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all performance") << QStringList{"performance", "performance"} << QList<unsigned>{0, 1}
                                         << "performance";
        QTest::newRow("all powersave, warned")
            << QStringList{"powersave", "powersave"} << QList<unsigned>{0, 1} << "powersave" + NotPerformance;
        QTest::newRow("schedutil, warned") << QStringList{"schedutil"} << QList<unsigned>{0}
                                           << "schedutil" + NotPerformance;
        QTest::newRow("powersave on one of those it may use")
            << QStringList{"powersave", "powersave", "powersave", "performance", "powersave"}
            << QList<unsigned>{0, 1, 2, 3, 4}
            << "performance on CPU 3, powersave on CPUs 0-2, 4" + NotPerformance;
        QTest::newRow("powersave only where it may not run")
            << QStringList{"performance", "powersave", "performance"} << QList<unsigned>{0, 2} << "performance";
        QTest::newRow("one without cpufreq: the others named, not invented")
            << QStringList{"performance", "-", "performance"} << QList<unsigned>{0, 1, 2}
            << "performance on CPUs 0, 2";
        QTest::newRow("no cpufreq: nothing said") << QStringList{"-", "-"} << QList<unsigned>{0, 1} << "";
    }
    void shouldNameTheGovernorsOfTheProcessorsItMayUse()
    {
        QFETCH(QStringList, governors);
        QFETCH(QList<unsigned>, usable);
        QFETCH(QString, expected);
        QTemporaryDir cpuFolder;
        for (int cpu = 0; cpu < governors.size(); ++cpu) {
            const QString folder = cpuFolder.filePath(QString("cpu%1").arg(cpu));
            QVERIFY(QDir().mkpath(folder));
            if (governors[cpu] == "-")
                continue;
            QVERIFY(QDir().mkpath(folder + "/cpufreq"));
            QFile file(folder + "/cpufreq/scaling_governor");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(governors[cpu].toUtf8() + "\n");
        }
        const std::vector<unsigned> cpus(usable.begin(), usable.end());
        QCOMPARE(QString::fromStdString(FrequencyGovernors(cpuFolder.path().toStdString(), cpus)), expected);
    }

    // The row is there exactly where this machine's cpufreq tells a governor of a CPU the
    // test may use, and never invented where it tells none.
    void shouldGiveTheGovernorRowOnlyWhereTheSystemTellsIt()
    {
        cpu_set_t own;
        CPU_ZERO(&own);
        QVERIFY(sched_getaffinity(0, sizeof own, &own) == 0);
        bool told = false;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            told |= CPU_ISSET(cpu, &own)
                    && QFile::exists(QString("/sys/devices/system/cpu/cpu%1/cpufreq/scaling_governor").arg(cpu));
        QCOMPARE(RowValue(MachineRows(), "Frequency governor").isNull(), !told);
    }

    // A POSIX TZ rule (no zone files needed), a moment, and the text that names it.
    void shouldWriteTheLocalTimeWithItsOffset_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("moment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC") << QByteArray("UTC0") << qint64(1799050472) << "2027-01-04T08:14:32+00:00";
        QTest::newRow("Berlin in winter") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << qint64(1799050472)
                                          << "2027-01-04T09:14:32+01:00";
        QTest::newRow("Berlin in summer") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << qint64(1814688872)
                                          << "2027-07-04T10:14:32+02:00";
        QTest::newRow("India, half an hour, the next day")
            << QByteArray("IST-5:30") << qint64(1799095472) << "2027-01-05T02:14:32+05:30";
        QTest::newRow("Newfoundland, behind, the day before")
            << QByteArray("NST3:30") << qint64(1799028872) << "2027-01-03T22:44:32-03:30";
        QTest::newRow("ahead into the next year")
            << QByteArray("NZST-12NZDT,M9.5.0,M4.1.0/3") << qint64(1798747200) << "2027-01-01T09:00:00+13:00";
        QTest::newRow("behind into the year before")
            << QByteArray("HST10") << qint64(1798779600) << "2026-12-31T19:00:00-10:00";
    }
    void shouldWriteTheLocalTimeWithItsOffset()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, moment);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        tzset();
        const QString text = QString::fromStdString(LocalTimeText(static_cast<std::time_t>(moment)));
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(tst_Machine)
#include "tst_machine.moc"
