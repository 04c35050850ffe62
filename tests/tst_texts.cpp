#include <QtTest>

#include <clocale>

#include "clocktext.h"
#include "runtexts.h"

// The texts a run shows, in the C locale and in one whose decimal separator is a comma.
class TestTexts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // "LOCALE", or "LOCALE LC_TIME=OTHER" for a time of day in another locale.
        QFETCH(QByteArray, locale);
        const QList<QByteArray> parts = locale.split(' ');
        bool set = std::setlocale(LC_ALL, parts[0].constData());
        if (parts.size() > 1 && parts[1].startsWith("LC_TIME="))
            set = set && std::setlocale(LC_TIME, parts[1].mid(8).constData());
        if (!set)
            QFAIL(qPrintable("locale " + locale + " is not available (LOCPATH=" + qgetenv("LOCPATH") + ")"));
    }

    void cleanup() { std::setlocale(LC_ALL, "C"); }

    void shouldShowElapsedSeconds_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<float>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 ms") << QByteArray("C") << 0.0f << ".000 seconds";
        QTest::newRow("250 ms") << QByteArray("C") << 0.25f << ".250 seconds";
        QTest::newRow("1234 ms") << QByteArray("C") << 1.234f << "1.234 seconds";
        QTest::newRow("over a minute") << QByteArray("C") << 75.5f << "75.500 seconds";
        QTest::newRow("no thousands separator") << QByteArray("C") << 1234.5f << "1234.500 seconds";
        QTest::newRow("rounded to three decimals") << QByteArray("C") << 0.0126f << ".013 seconds";
        QTest::newRow("one second") << QByteArray("C") << 1.0f << "1.000 seconds";
        QTest::newRow("comma, 250 ms") << QByteArray("de_DE.UTF-8") << 0.25f << ",250 seconds";
        QTest::newRow("comma, 1234 ms") << QByteArray("de_DE.UTF-8") << 1.234f << "1,234 seconds";
        QTest::newRow("comma, no thousands separator") << QByteArray("de_DE.UTF-8") << 1234.5f << "1234,500 seconds";
        QTest::newRow("comma, in ISO-8859-1") << QByteArray("de_DE.ISO-8859-1") << 1.234f << "1,234 seconds";
    }

    void shouldShowElapsedSeconds()
    {
        QFETCH(float, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ElapsedText(seconds)), text);
    }

    void shouldShowTheTimeOfDay_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("noon") << QByteArray("C") << 0.5 << "12:00:00";
        QTest::newRow("midnight") << QByteArray("C") << 0.0 << "00:00:00";
        QTest::newRow("rounded up to the nearest second") << QByteArray("C") << (3600 + 59.6) / 86400.0 << "01:01:00";
        QTest::newRow("a hair under a whole second") << QByteArray("C") << (13 * 3600 + 5 - 1e-6) / 86400.0 << "13:00:05";
        QTest::newRow("rounded down") << QByteArray("C") << (13 * 3600 + 5.4) / 86400.0 << "13:00:05";
        QTest::newRow("German format") << QByteArray("de_DE.UTF-8") << (23 * 3600 + 59 * 60 + 58) / 86400.0 << "23:59:58";
        QTest::newRow("US format, afternoon") << QByteArray("en_US.UTF-8") << (23 * 3600 + 59 * 60 + 58) / 86400.0 << "11:59:58 PM";
        QTest::newRow("US format, morning") << QByteArray("en_US.UTF-8") << (9 * 3600 + 5) / 86400.0 << "09:00:05 AM";
        // The locale's own encoding is decoded: the texts are UTF-8 in every locale.
        QTest::newRow("Japanese, in UTF-8") << QByteArray("ja_JP.UTF-8") << (23 * 3600 + 59 * 60 + 58) / 86400.0 << "23時59分58秒";
        QTest::newRow("Japanese, in EUC-JP") << QByteArray("ja_JP.EUC-JP") << (4 * 3600 + 26 * 60 + 50) / 86400.0 << "04時26分50秒";
        QTest::newRow("German, in ISO-8859-1") << QByteArray("de_DE.ISO-8859-1") << (23 * 3600 + 59 * 60 + 58) / 86400.0 << "23:59:58";
        // The time's own locale decides its encoding, whatever the characters' locale is.
        QTest::newRow("Japanese in EUC-JP, characters in UTF-8")
            << QByteArray("C.UTF-8 LC_TIME=ja_JP.EUC-JP") << (4 * 3600 + 26 * 60 + 50) / 86400.0 << "04時26分50秒";
        QTest::newRow("Japanese in UTF-8, characters in C")
            << QByteArray("C LC_TIME=ja_JP.UTF-8") << (23 * 3600 + 59 * 60 + 58) / 86400.0 << "23時59分58秒";
    }

    void shouldShowTheTimeOfDay()
    {
        QFETCH(double, date);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(DateText(date)), text);
    }

    void shouldReadTheLocalTimeOfDayWithoutADate_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C") << QByteArray("C");
    }

    void shouldReadTheLocalTimeOfDayWithoutADate()
    {
        int before = QTime::currentTime().msecsSinceStartOfDay();
        double now = TimeOfDayNow();
        int after = QTime::currentTime().msecsSinceStartOfDay();
        if (after < before)
            QSKIP("midnight passed during the reading");
        double milliseconds = now * 86400000.0;
        QVERIFY(now >= 0.0 && now < 1.0);
        QVERIFY2(milliseconds >= before - 1 && milliseconds <= after + 1,
                 qPrintable(QString("%1 not in %2..%3").arg(milliseconds).arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
