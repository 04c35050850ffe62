#include <QtTest>

#include <QProcess>

#include <unistd.h>

#include <chrono>
#include <string>

#include "childprocess.h"
#include "clipboardhandover.h"

// The copied text handed over to an X11 clipboard manager: on an X server of the test's own
// (Xvfb), to the end-to-end tests' clipboard manager, which logs each target it saved with
// its bytes. Without Xvfb or the manager's Python there is no verdict.
class TestClipboardHandover : public QObject {
    Q_OBJECT

    QProcess xvfb;

    // The clipboard manager on the test's display, once it says it is ready; its standard
    // output is its log.
    static bool StartManager(QProcess& manager, const QStringList& options)
    {
        manager.setProcessChannelMode(QProcess::MergedChannels);
        manager.start("/usr/bin/python3", QStringList{"-u", CLIPBOARD_MANAGER} + options);
        return ReadUntil(manager, {"ready\n"});
    }

    // Waits until one of `lines` is in what `process` has written, as long as it runs and at
    // most 20 s, leaving it all to be read.
    static bool ReadUntil(QProcess& process, std::initializer_list<QByteArray> lines)
    {
        QDeadlineTimer limit(20000);
        for (;;) {
            const QByteArray written = process.peek(1 << 20);
            for (const QByteArray& line : lines)
                if (written.contains(line))
                    return true;
            if (limit.hasExpired() || !process.waitForReadyRead(int(limit.remainingTime())))
                return false;
        }
    }

    static void EndManager(QProcess& manager)
    {
        manager.kill();
        manager.waitForFinished();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            QSKIP("no verdict: no Xvfb to hand the clipboard over on (Debian's xvfb)");
        QProcess probe;
        probe.start("/usr/bin/python3", {"-c", "import Xlib"});
        if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("no verdict: the clipboard manager's /usr/bin/python3 has no Xlib (Debian's python3-xlib)");
        // The server chooses a free display and writes its number on standard output.
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "64x64x24"});
        QVERIFY2(ReadUntil(xvfb, {"\n"}), "Xvfb gave no display number");
        qputenv("DISPLAY", ":" + xvfb.readLine().trimmed());
    }

    void cleanupTestCase()
    {
        xvfb.terminate();
        xvfb.waitForFinished();
    }

    // The targets offered, and what the manager saved of each: the text in UTF-8 as
    // UTF8_STRING and text/plain, and as STRING in Latin-1 where every character is in it.
    void shouldHandOverEachTargetsBytes_data()
    {
        QTest::addColumn<QByteArray>("text"); // UTF-8
        QTest::addColumn<QByteArray>("targets");
        QTest::addColumn<QByteArrayList>("saved");
        const QByteArray utf8Targets = "targets: TARGETS MULTIPLE TIMESTAMP UTF8_STRING text/plain;charset=utf-8 TEXT";
        QTest::newRow("µs ×, both in Latin-1")
            << QByteArray("\xC2\xB5s \xC3\x97") << utf8Targets + " STRING"
            << QByteArrayList{"saved UTF8_STRING 6 bytes: c2b57320c397",
                              "saved text/plain;charset=utf-8 6 bytes: c2b57320c397", "saved STRING 4 bytes: b57320d7"};
        QTest::newRow("ASCII alone") << QByteArray("1.5 s") << utf8Targets + " STRING"
                                     << QByteArrayList{"saved UTF8_STRING 5 bytes: 312e352073",
                                                       "saved text/plain;charset=utf-8 5 bytes: 312e352073",
                                                       "saved STRING 5 bytes: 312e352073"};
        QTest::newRow("U+0080 and U+00FF, the ends of Latin-1 past ASCII")
            << QByteArray("\xC2\x80\xC3\xBF") << utf8Targets + " STRING"
            << QByteArrayList{"saved UTF8_STRING 4 bytes: c280c3bf", "saved text/plain;charset=utf-8 4 bytes: c280c3bf",
                              "saved STRING 2 bytes: 80ff"};
        QTest::newRow("U+0100, past Latin-1: no STRING")
            << QByteArray("\xC2\xB5\xC4\x80") << utf8Targets
            << QByteArrayList{"saved UTF8_STRING 4 bytes: c2b5c480", "saved text/plain;charset=utf-8 4 bytes: c2b5c480"};
        QTest::newRow("a time of day in Japanese: no STRING")
            << QByteArray("23\xE6\x99\x82") << utf8Targets
            << QByteArrayList{"saved UTF8_STRING 5 bytes: 3233e69982", "saved text/plain;charset=utf-8 5 bytes: 3233e69982"};
    }

    void shouldHandOverEachTargetsBytes()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, targets);
        QFETCH(QByteArrayList, saved);
        QProcess manager;
        QVERIFY2(StartManager(manager, {}), "the clipboard manager never became ready");
        HandOverClipboard(text.toStdString());
        const bool done = ReadUntil(manager, {"clipboard taken over\n", "nothing saved\n"});
        EndManager(manager);
        const QByteArrayList log = manager.readAllStandardOutput().split('\n');
        QVERIFY2(done, log.join('\n'));
        QByteArrayList savedLines;
        for (const QByteArray& line : log)
            if (line.startsWith("saved "))
                savedLines << line;
        QVERIFY2(log.contains(targets), log.join('\n'));
        QCOMPARE(savedLines, saved);
    }

    // A manager that takes the request and never answers holds the hand-over, and so the
    // program's end, no longer than its limit of 2 s, and a slow one gets all of it: the
    // hand-over returns no sooner than 2 s, less the millisecond it counts its wait in, and
    // within a generous second after it (the wait ends on the clock, so this is timed).
    void shouldWaitNoLongerThanItsLimit()
    {
        QProcess manager;
        QVERIFY2(StartManager(manager, {"--never-answer"}), "the clipboard manager never became ready");
        const auto [status, waited] = RunInChild([] {
            alarm(30); // a hand-over that never ends ends here, with no status of its own
            const auto start = std::chrono::steady_clock::now();
            HandOverClipboard("\xC2\xB5s \xC3\x97");
            const auto milliseconds =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            std::fprintf(stderr, "%lld", static_cast<long long>(milliseconds.count()));
        });
        const bool asked = ReadUntil(manager, {"asked to save the clipboard\n"});
        EndManager(manager);
        QVERIFY2(asked, manager.readAllStandardOutput());
        QCOMPARE(status, 0);
        QVERIFY2(waited.toLongLong() >= 1999 && waited.toLongLong() < 3000, waited + " ms waited");
    }
};

QTEST_GUILESS_MAIN(TestClipboardHandover)
#include "tst_clipboardhandover.moc"
