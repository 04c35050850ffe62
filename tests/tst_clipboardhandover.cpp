#include <QtTest>

#include <QProcess>

#include <unistd.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "childprocess.h"
#include "clipboardhandover.h"

// The copied text handed over to an X11 clipboard manager: on an X server of the test's own
// (Xvfb), to the end-to-end tests' clipboard manager, which logs each target it saved with
// its bytes; and the X server's word on who owns the clipboard. Without Xvfb or the
// manager's Python there is no verdict.
// A client of the test's X server, with a window to own the clipboard with.
struct Client {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_NONE;

    Client()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        window = xcb_generate_id(x);
        const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &propertyChanges);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, 9, "CLIPBOARD"), nullptr);
        clipboard = atom ? atom->atom : XCB_NONE;
        std::free(atom);
    }
    ~Client() { xcb_disconnect(x); }

    // The server's time now, as a change to a property of our own window tells it.
    xcb_timestamp_t ServerTime()
    {
        xcb_change_property(x, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(x);
        for (;;) {
            xcb_generic_event_t* event = xcb_wait_for_event(x);
            if (!event)
                return XCB_CURRENT_TIME;
            const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (changed)
                return time;
        }
    }

    // Asks for the clipboard as of `time`, and waits until the server has taken the request.
    void Take(xcb_timestamp_t time)
    {
        xcb_set_selection_owner(x, window, clipboard, time);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
};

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
        // The server chooses a free display and writes its number on standard output. It
        // stays as it is when its last client leaves (-noreset): reset, it would refuse the
        // next test's connections meanwhile.
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "64x64x24"});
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

    // The clipboard's owner as the X server has it, for a client that asked to be it at a
    // time of its own (its first, or a later one) and another client that took it at a time
    // after the first, before or after the ask; where the ask came at a time before the
    // other's, the server refused it, though the client that asked may take itself for
    // the owner.
    void shouldOwnTheClipboardAsTheServerSays_data()
    {
        QTest::addColumn<bool>("otherFirst"); // the other client takes it before the ask
        QTest::addColumn<bool>("otherAfter"); // the other client takes it after the ask
        QTest::addColumn<bool>("askedLater"); // the ask's time is after the other's
        QTest::addColumn<bool>("owns");
        QTest::newRow("asked, no one else") << false << false << false << true;
        QTest::newRow("asked, then taken by another") << false << true << false << false;
        QTest::newRow("asked at a time before another took it: refused") << true << false << false << false;
        QTest::newRow("asked at a time after another took it") << true << false << true << true;
    }

    void shouldOwnTheClipboardAsTheServerSays()
    {
        QFETCH(bool, otherFirst);
        QFETCH(bool, otherAfter);
        QFETCH(bool, askedLater);
        QFETCH(bool, owns);
        Client asking, other;
        QVERIFY2(!xcb_connection_has_error(asking.x) && !xcb_connection_has_error(other.x), "no connection to Xvfb");
        const xcb_timestamp_t first = asking.ServerTime();
        // The server's clock counts milliseconds: the other client's time comes after the first.
        xcb_timestamp_t others = other.ServerTime();
        while (others == first)
            others = other.ServerTime();
        if (otherFirst)
            other.Take(others);
        asking.Take(askedLater ? asking.ServerTime() : first);
        if (otherAfter)
            other.Take(other.ServerTime());
        QCOMPARE(OwnsX11Clipboard(asking.x), owns);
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
