#include <QtTest>

#include "controlledcount.h"
#include "modtime.h"

class TestModTime : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        modTime::CountSource = ControlledCount;
        countWrites = true;
    }

    // Across the count's two wraps, from 2^32 - 1 to 0 and, read as signed, from 2^31 - 1 to
    // -2^31, up to the longest interval: a difference taken as a signed subtraction overflows
    // there, which an optimised build lets wrap unseen and the sanitize build's UBSan reports.
    void shouldGiveSecondsFromMark_data()
    {
        QTest::addColumn<quint32>("mark");
        QTest::addColumn<quint32>("reading");
        QTest::addColumn<float>("seconds");
        QTest::newRow("0 ms") << 1000u << 1000u << 0.0f;
        QTest::newRow("1 ms") << 1000u << 1001u << 0.001f;
        QTest::newRow("1234 ms") << 0u << 1234u << 1.234f;
        QTest::newRow("across the wrap of the count") << 0xFFFFFF00u << 256u << 0.512f;
        QTest::newRow("across 2^31 - 1 to -2^31") << 0x7FFFFF9Cu << 0x80000064u << 0.2f;
        QTest::newRow("1 ms across the wrap to 0") << 0xFFFFFFFFu << 0u << 0.001f;
        QTest::newRow("1 ms across 2^31 - 1 to -2^31") << 0x7FFFFFFFu << 0x80000000u << 0.001f;
        // 2^31 - 1 ms, as the nearest single-precision value.
        QTest::newRow("the longest interval, across -2^31") << 0x40000000u << 0xBFFFFFFFu << 2147483.75f;
        QTest::newRow("a run of over a minute") << 100u << 75600u << 75.5f;
        // An unsigned difference would read as 4294966.296 s.
        QTest::newRow("a reading 1 s before the mark") << 0u << 0xFFFFFC18u << -1.0f;
    }

    void shouldGiveSecondsFromMark()
    {
        QFETCH(quint32, mark);
        QFETCH(quint32, reading);
        QFETCH(float, seconds);
        countNow = mark;
        std::int32_t taken = modTime::MarkStart();
        countNow = reading;
        float elapsed = modTime::ElapsedSeconds(taken);
        // Compared with == because QCOMPARE allows floats a small tolerance; nine digits tell
        // apart any two floats in the message.
        QVERIFY2(elapsed == seconds, qPrintable(QString::number(elapsed, 'g', 9)));
    }

    void shouldHandTheCountAZeroedRecordOf24Bytes()
    {
        countNow = 77;
        QCOMPARE(modTime::MarkStart(), 77);
        QCOMPARE(lastRequestSize, 24u);
        // The bytes not listed are zero, so a stray value anywhere after the first byte fails the
        // comparison.
        static const unsigned char expected[24] = {1, 0, 0, 0};
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&lastRequest), 24),
                 QByteArray(reinterpret_cast<const char*>(expected), 24));
    }

    void shouldTakeZeroWhenTheCountWritesNothing()
    {
        countWrites = false;
        QCOMPARE(modTime::MarkStart(), 0);
        // The reading stays 0, so a mark of 1500 gives 0 - 1500 ms.
        QCOMPARE(modTime::ElapsedSeconds(1500), -1.5f);
    }

    // A run that keeps its own mark gets its own duration, even after a later mark.
    void shouldCountFromTheMarkGiven()
    {
        countNow = 1000;
        std::int32_t outer = modTime::MarkStart();
        countNow = 1500;
        std::int32_t nested = modTime::MarkStart();
        countNow = 2000;
        QCOMPARE(nested, 1500);
        QCOMPARE(modTime::ElapsedSeconds(nested), 0.5f);
        QCOMPARE(modTime::ElapsedSeconds(outer), 1.0f);
    }

    void shouldNeverGoBackwardsOnTheSystemCount()
    {
        modTime::BindCount(); // the program's own count
        std::int32_t mark = modTime::MarkStart();
        float earlier = modTime::ElapsedSeconds(mark);
        // Gives a count in milliseconds time to move on, which the strict comparison with zero
        // needs.
        QTest::qSleep(20);
        float later = modTime::ElapsedSeconds(mark);
        QVERIFY(earlier >= 0.0f);
        QVERIFY(later >= earlier);
        QVERIFY(later > 0.0f);
    }
};

QTEST_GUILESS_MAIN(TestModTime)
#include "tst_modtime.moc"
