/*
 * Checks arithmetic, comparison, text conversion, moving and loop control on Variant values with
 * data-driven Qt tests. A method ending in _data builds a table, and QTest calls the method of the
 * same name without that ending once per row, where QFETCH reads the columns by name. For
 * arithmetic the operation already runs while the table is built, so a row holds the finished
 * result. Cases expected to end the program are stored as functions and run through RunInChild, so
 * that the test process survives to compare the output and status.
 */
#include <QtTest>

#include "childprocess.h"
#include "variant.h"

Q_DECLARE_METATYPE(Variant)

static Variant Empty()
{
    return Variant{};
}

// VT_EMPTY carries nothing, whatever its value area still holds from an earlier value: an
// operation that read the area as a number would see 3 here.
static Variant StaleEmpty()
{
    Variant value{};
    value.valueArea = 3;
    return value;
}

// Sets the type code alone, to present a code that the operations must reject. The failing rows
// use 8 and 3, which are neither VT_EMPTY (0) nor VT_I2 (2).
static Variant WithType(std::uint16_t typeCode)
{
    Variant value{};
    value.vt = static_cast<VariantType>(typeCode);
    return value;
}

using Action = void (*)();
// Action is a plain function pointer, to which only a lambda without captures converts, so each
// action has to build its values inside its own body.
Q_DECLARE_METATYPE(Action)

class TestVariant : public QObject {
    Q_OBJECT

private slots:
    void shouldMove_data()
    {
        QTest::addColumn<Variant>("destination");
        QTest::addColumn<Variant>("source");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("value");
        QTest::newRow("VT_I2 into an empty value") << Empty() << MakeI2(-3) << 2 << -3;
        QTest::newRow("VT_I2 over VT_I2 32000") << MakeI2(32000) << MakeI2(0) << 2 << 0;
        // The old 32000 must not show through after the move: the type becomes 0 (VT_EMPTY) and
        // I2Of must give 0.
        QTest::newRow("an empty value over VT_I2 32000") << MakeI2(32000) << Empty() << 0 << 0;
    }

    void shouldMove()
    {
        QFETCH(Variant, destination);
        QFETCH(Variant, source);
        QFETCH(int, type);
        QFETCH(int, value);
        // QFETCH made local copies, so the move changes these and leaves the table's row as it
        // was.
        VariantMove(destination, source);
        QCOMPARE(int(destination.vt), type);
        QCOMPARE(int(I2Of(destination)), value);
    }

    void shouldComputeOnI2_data()
    {
        QTest::addColumn<Variant>("result");
        QTest::addColumn<int>("expected");
        Variant left = MakeI2(31999), pass200 = MakeI2(200), pass7 = MakeI2(7), minus7 = MakeI2(-7);
        QTest::newRow("31999 + 1") << VariantAdd(left, MakeI2(1)) << 32000;
        QTest::newRow("-32768 + 0") << VariantAdd(MakeI2(-32768), MakeI2(0)) << -32768;
        QTest::newRow("200 mod 10") << VariantRemainder(pass200, MakeI2(10)) << 0;
        QTest::newRow("7 mod 10") << VariantRemainder(pass7, MakeI2(10)) << 7;
        // The remainder keeps the sign of the dividend: -7 is 0 * 10 - 7. Rounding the quotient
        // down instead would give 3.
        QTest::newRow("-7 mod 10 truncates towards zero") << VariantRemainder(minus7, MakeI2(10)) << -7;
        // An empty value reads as 0, on either side.
        Variant empty = StaleEmpty(), pass5 = MakeI2(5);
        // The stale 3 makes a wrong read visible: it would give 8 here, -32765 in the -32768 row,
        // and 3 instead of 0 for the remainder by 7.
        QTest::newRow("empty + 5") << VariantAdd(empty, MakeI2(5)) << 5;
        QTest::newRow("5 + empty") << VariantAdd(pass5, StaleEmpty()) << 5;
        QTest::newRow("-32768 + empty") << VariantAdd(MakeI2(-32768), StaleEmpty()) << -32768;
        QTest::newRow("empty mod 7") << VariantRemainder(empty, MakeI2(7)) << 0;
    }

    void shouldComputeOnI2()
    {
        QFETCH(Variant, result);
        QFETCH(int, expected);
        // The type is checked as well as the number, since a result left empty could pass for 0 in
        // the rows that expect 0.
        QCOMPARE(result.vt, VT_I2);
        QCOMPARE(int(I2Of(result)), expected);
    }

    // The comparison's result is a Boolean of this value layout: true is -1, every bit set
    // (VARIANT_TRUE), false is 0.
    void shouldCompare_data()
    {
        QTest::addColumn<Variant>("left");
        QTest::addColumn<Variant>("right");
        QTest::addColumn<int>("result");
        QTest::newRow("0 and 0") << MakeI2(0) << MakeI2(0) << -1;
        QTest::newRow("0 and 7") << MakeI2(0) << MakeI2(7) << 0;
        // 0x100 and 0x200 are 256 and 512, whose low bytes are both 0, so a comparison of one byte
        // would call them equal.
        QTest::newRow("values differing only above 8 bits") << MakeI2(0x100) << MakeI2(0x200) << 0;
        QTest::newRow("-32768 and -32768") << MakeI2(-32768) << MakeI2(-32768) << -1;
        QTest::newRow("empty and 0") << StaleEmpty() << MakeI2(0) << -1;
        QTest::newRow("0 and empty") << MakeI2(0) << StaleEmpty() << -1;
        // Here the stale 3 equals the other operand, so reading it would wrongly give -1.
        QTest::newRow("empty and 3") << StaleEmpty() << MakeI2(3) << 0;
        QTest::newRow("3 and empty") << MakeI2(3) << StaleEmpty() << 0;
    }

    void shouldCompare()
    {
        QFETCH(Variant, left);
        QFETCH(Variant, right);
        QFETCH(int, result);
        QCOMPARE(int(VariantEqual(left, right)), result);
    }

    void shouldConvertToText_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("10") << MakeI2(10) << "10";
        QTest::newRow("200") << MakeI2(200) << "200";
        QTest::newRow("1") << MakeI2(1) << "1";
        QTest::newRow("-32768") << MakeI2(-32768) << "-32768";
        // Unlike in arithmetic, an empty value is not treated as 0 here: its text is "", not "0".
        QTest::newRow("an empty value has no text") << Empty() << "";
    }

    void shouldConvertToText()
    {
        QFETCH(Variant, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(VariantToText(value)), text);
    }

    void shouldStartAndStepALoop()
    {
        Variant counter = MakeI2(32001); // as the previous pass left it
        VariantLoopState state{};
        Variant start = MakeI2(1), end = MakeI2(32000), step = MakeI2(1);
        QVERIFY(VariantLoopStart(counter, state, start, end, step) != 0);
        QCOMPARE(counter.vt, VT_I2);
        QCOMPARE(I2Of(counter), std::int16_t(1));
        // The loop keeps its own copies: the temporaries are reused meanwhile.
        start = end = step = MakeI2(5);
        // Counting begins at 1 because VariantLoopStart has already admitted the first pass; each
        // nonzero VariantLoopNext admits one more.
        int passes = 1;
        while (VariantLoopNext(counter, state))
            ++passes;
        QCOMPARE(passes, 32000);
        QCOMPARE(counter.vt, VT_I2);
        // The counter ends one step past the end value: the pass at 32000 is the last, then the
        // step to 32001 stops the loop.
        QCOMPARE(I2Of(counter), std::int16_t(32001));
    }

    // An empty start or end reads as 0; the counter is VT_I2 from its first step on.
    void shouldCountFromOrToAnEmptyValue_data()
    {
        QTest::addColumn<Variant>("start");
        QTest::addColumn<Variant>("end");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("last");
        // Passes run at 0, 1, 2 and 3, and the counter stops at 4. Reading the stale 3 as the
        // start would also stop at 4 but after a single pass, so both columns are needed.
        QTest::newRow("from empty to 3") << StaleEmpty() << MakeI2(3) << 4 << 4;
        QTest::newRow("from -2 to empty") << MakeI2(-2) << StaleEmpty() << 3 << 1;
        // 1 is already past 0, so no pass runs, yet the counter must have received the start
        // value.
        QTest::newRow("from 1 to empty, no pass") << MakeI2(1) << StaleEmpty() << 0 << 1;
    }

    void shouldCountFromOrToAnEmptyValue()
    {
        QFETCH(Variant, start);
        QFETCH(Variant, end);
        QFETCH(int, passes);
        QFETCH(int, last);
        Variant counter{};
        VariantLoopState state{};
        int passed = 0;
        // The limit of 100 keeps a loop that fails to stop from hanging the test; the count then
        // differs from the expected passes.
        for (bool more = VariantLoopStart(counter, state, start, end, MakeI2(1)) != 0; more && passed < 100;
             more = VariantLoopNext(counter, state) != 0)
            ++passed;
        QCOMPARE(passed, passes);
        QCOMPARE(int(I2Of(counter)), last);
        QCOMPARE(counter.vt, VT_I2);
    }

    void shouldNotStartALoopPastItsEnd()
    {
        Variant counter{};
        VariantLoopState state{};
        QCOMPARE(VariantLoopStart(counter, state, MakeI2(201), MakeI2(200), MakeI2(1)), 0);
        QCOMPARE(I2Of(counter), std::int16_t(201));
    }

    void shouldReleaseToEmpty()
    {
        Variant value = MakeI2(12);
        VariantRelease(value);
        QCOMPARE(value.vt, VT_EMPTY);
    }

    // What the workload never produces ends the program with a message, never silently.
    void shouldFailLoudly_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("32767 + 1") << Action([] {
            Variant left = MakeI2(32767);
            VariantAdd(left, MakeI2(1));
        }) << QByteArray("tembrel: Overflow\n");
        // Start equals end, so the first pass is admitted. Stepping on needs 32768, which VT_I2
        // cannot hold, so the loop fails instead of finishing normally.
        QTest::newRow("loop step past 32767") << Action([] {
            Variant counter{};
            VariantLoopState state{};
            VariantLoopStart(counter, state, MakeI2(32767), MakeI2(32767), MakeI2(1));
            VariantLoopNext(counter, state);
        }) << QByteArray("tembrel: Overflow\n");
        QTest::newRow("remainder by 0") << Action([] {
            Variant dividend = MakeI2(7);
            VariantRemainder(dividend, MakeI2(0));
        }) << QByteArray("tembrel: Division by zero\n");
        // The stale 3 would make this 7 mod 3 = 1, with no failure at all.
        QTest::newRow("remainder by an empty value") << Action([] {
            Variant dividend = MakeI2(7);
            VariantRemainder(dividend, StaleEmpty());
        }) << QByteArray("tembrel: Division by zero\n");
        QTest::newRow("unknown type code in an addition") << Action([] {
            Variant left = WithType(8);
            VariantAdd(left, MakeI2(1));
        }) << QByteArray("tembrel: Type mismatch\n");
        QTest::newRow("unknown type code as the right operand") << Action([] {
            Variant left = MakeI2(1);
            VariantAdd(left, WithType(3));
        }) << QByteArray("tembrel: Type mismatch\n");
        // The source is an ordinary VT_I2, so the failure has to come from the type that the
        // destination held before the move.
        QTest::newRow("moving over an unknown type code") << Action([] {
            Variant destination = WithType(8);
            VariantMove(destination, MakeI2(1));
        }) << QByteArray("tembrel: Type mismatch\n");
        QTest::newRow("text of an unknown type code") << Action([] { VariantToText(WithType(8)); })
                                                       << QByteArray("tembrel: Type mismatch\n");
        QTest::newRow("loop with a step of 0") << Action([] {
            Variant counter{};
            VariantLoopState state{};
            VariantLoopStart(counter, state, MakeI2(1), MakeI2(10), MakeI2(0));
        }) << QByteArray("tembrel: Invalid procedure call or argument: a loop's step must be positive\n");
        // An empty step counts as 0 and is refused; taking the stale 3 for the step would let the
        // loop start.
        QTest::newRow("loop with an empty step") << Action([] {
            Variant counter{};
            VariantLoopState state{};
            VariantLoopStart(counter, state, MakeI2(1), MakeI2(10), StaleEmpty());
        }) << QByteArray("tembrel: Invalid procedure call or argument: a loop's step must be positive\n");
    }

    void shouldFailLoudly()
    {
        QFETCH(Action, action);
        QFETCH(QByteArray, message);
        auto [status, output] = RunInChild(action);
        // The output is compared before the status because a failed QCOMPARE leaves the method,
        // and a differing message tells more than a status.
        QCOMPARE(output, message);
        QVERIFY(status != 0);
    }
};

// This main creates a QCoreApplication, so the tests need no display. The .moc include is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVariant)
#include "tst_variant.moc"
