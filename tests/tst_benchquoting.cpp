/*
 * Checks byte for byte how CsvField and JsonString write a text, with a table of inputs and
 * expected outputs for each. QtTest runs a table function first, then the test function of the
 * same name once for each row. The CSV rows settle when a field is quoted, the JSON rows what is
 * escaped and how bytes that are not valid UTF-8 are replaced.
 */
#include <QtTest>

#include <string>

#include "quoting.h"

// Texts as the machine's names may hold them, written into tembrel-bench's CSV and JSON.
// Each row's text and what it must become are literal bytes: a string literal is split
// where a hex escape would otherwise run on into the next character.
class TestBenchQuoting : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs this table with its test by the _data suffix alone, so the two must be renamed
    // together.
    void shouldWriteCsvField_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("a name as it is") << QByteArray("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz")
                                         << QByteArray("Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
        QTest::newRow("a comma: quoted") << QByteArray("Debian GNU/Linux 12 (bookworm), Linux 6.1.0")
                                         << QByteArray("\"Debian GNU/Linux 12 (bookworm), Linux 6.1.0\"");
        QTest::newRow("quotes: doubled, the field quoted") << QByteArray("the \"fast\" one")
                                                           << QByteArray("\"the \"\"fast\"\" one\"");
        QTest::newRow("a quote alone") << QByteArray("\"") << QByteArray("\"\"\"\"");
        QTest::newRow("a line feed: quoted") << QByteArray("two\nlines") << QByteArray("\"two\nlines\"");
        // Some readers end a record at a bare carriage return, so it needs quotes as much as a
        // line feed does.
        QTest::newRow("a carriage return alone: quoted") << QByteArray("two\rlines") << QByteArray("\"two\rlines\"");
        // Seven bytes become eleven: two for the doubled quotes, two for the enclosing pair.
        QTest::newRow("a comma, a quote and a line break") << QByteArray("a,\"b\"\nc")
                                                           << QByteArray("\"a,\"\"b\"\"\nc\"");
        QTest::newRow("a backslash: nothing to escape") << QByteArray("C:\\Windows\\") << QByteArray("C:\\Windows\\");
        QTest::newRow("spaces at the ends: kept, unquoted") << QByteArray(" padded ") << QByteArray(" padded ");
        QTest::newRow("a tab: no separator in CSV") << QByteArray("a\tb") << QByteArray("a\tb");
        QTest::newRow("UTF-8 as it is") << QByteArray("Syst\xc3\xa8me \xe6\x97\xa5")
                                        << QByteArray("Syst\xc3\xa8me \xe6\x97\xa5");
    }

    void shouldWriteCsvField()
    {
        // The name and type must match a column of the table; a mismatch shows only when the test
        // runs.
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, field);
        QCOMPARE(QByteArray::fromStdString(CsvField(text.toStdString())), field);
    }

    void shouldWriteJsonString_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("a name as it is") << QByteArray("AMD Ryzen 7 5800X 8-Core Processor")
                                         << QByteArray("\"AMD Ryzen 7 5800X 8-Core Processor\"");
        QTest::newRow("empty") << QByteArray("") << QByteArray("\"\"");
        QTest::newRow("quotes") << QByteArray("the \"fast\" one") << QByteArray("\"the \\\"fast\\\" one\"");
        QTest::newRow("backslashes") << QByteArray("C:\\Windows\\") << QByteArray("\"C:\\\\Windows\\\\\"");
        QTest::newRow("a slash, a comma: as they are") << QByteArray("GNU/Linux, 6.1")
                                                       << QByteArray("\"GNU/Linux, 6.1\"");
        QTest::newRow("a line feed, a carriage return, a tab")
            << QByteArray("a\nb\rc\td") << QByteArray("\"a\\u000ab\\u000dc\\u0009d\"");
        // The length 3 is needed: without it the array would end at the NUL and the row would test
        // only "a".
        QTest::newRow("a NUL byte") << QByteArray("a\0b", 3) << QByteArray("\"a\\u0000b\"");
        QTest::newRow("the last control character, then a space")
            << QByteArray("\x1f ") << QByteArray("\"\\u001f \"");
        QTest::newRow("DEL: no control character in JSON") << QByteArray("\x7f") << QByteArray("\"\x7f\"");
        QTest::newRow("UTF-8 of two, three and four bytes")
            << QByteArray("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x99\x82\xf4\x8f\xbf\xbf")
            << QByteArray("\"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x99\x82\xf4\x8f\xbf\xbf\"");
        QTest::newRow("Latin-1: no UTF-8") << QByteArray("caf\xe9") << QByteArray("\"caf\\ufffd\"");
        QTest::newRow("a continuation byte alone") << QByteArray("a\x80" "b") << QByteArray("\"a\\ufffdb\"");
        // Each byte of the broken sequence gets its own replacement, so two bytes give two, not
        // one for the whole.
        QTest::newRow("a sequence cut short at the end")
            << QByteArray("\xe6\x97") << QByteArray("\"\\ufffd\\ufffd\"");
        // The quote is not swallowed as the missing second byte: it is still escaped, or it would
        // end the JSON string early.
        QTest::newRow("a sequence cut short by a quote")
            << QByteArray("\xc3\"") << QByteArray("\"\\ufffd\\\"\"");
        // Decoded without a check, c0 af would give 0x2f, a slash that has a one-byte form.
        QTest::newRow("an overlong slash") << QByteArray("\xc0\xaf") << QByteArray("\"\\ufffd\\ufffd\"");
        QTest::newRow("an overlong three-byte form") << QByteArray("\xe0\x80\xaf")
                                                     << QByteArray("\"\\ufffd\\ufffd\\ufffd\"");
        // These bytes would decode to U+D800; after ed, UTF-8 allows a second byte only up to 9f.
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\"\\ufffd\\ufffd\\ufffd\"");
        // This would be U+110000, one past the f4 8f bf bf accepted above.
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                       << QByteArray("\"\\ufffd\\ufffd\\ufffd\\ufffd\"");
        QTest::newRow("0xff") << QByteArray("\xff") << QByteArray("\"\\ufffd\"");
    }

    void shouldWriteJsonString()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, json);
        // The conversions to and from std::string carry the length, so the NUL row arrives whole.
        QCOMPARE(QByteArray::fromStdString(JsonString(text.toStdString())), json);
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBenchQuoting)
#include "tst_benchquoting.moc"
