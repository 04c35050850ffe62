#include <QtTest>

#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "childprocess.h"
#include "timeandnumbertexts.h"
#include "runtest.h"

// The texts a run shows, in the C locale and in others: a decimal comma, times of day in
// other scripts and encodings, with the zone's name (%Z) or its offset (%z).

// Daylight saving all year, as POSIX TZ rules write it. With the usual ending, J365/25,
// glibc puts the first hour of each year in standard time, so a test run in the hour of
// the day that meets it sees two zones; ending a day later, past the next start, it has
// no such hour.
constexpr const char* AlwaysSummer = ",J1/0,J365/48";

// The zone of a time of day, as the tests compare it.
static QString ZoneText(const ClockZone& zone)
{
    return QString("%1 %2").arg(QString::fromStdString(zone.name)).arg(zone.offsetSeconds);
}

// Berlin's zone on any day of the year.
static const QStringList BerlinZones = {"CET 3600", "CEST 7200"};

// How the test's zone file is changed between two readings.
enum class Rewrite {
    InPlace,       // written over, as cp does: the same inode, a new time of change
    RenamedOver,   // a new file renamed over it, as a package manager does: a new inode
};
Q_DECLARE_METATYPE(Rewrite)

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

    void cleanup()
    {
        std::setlocale(LC_ALL, "C");
        qunsetenv("TZ");
        qunsetenv("TZDIR");
        tzset();
    }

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
        // The stopwatch's limit, 2^31 - 1 ms, as the nearest single-precision value.
        QTest::newRow("the stopwatch's longest figure") << QByteArray("C") << 2147483.647f << "2147483.750 seconds";
        QTest::newRow("comma, the stopwatch's longest figure") << QByteArray("de_DE.UTF-8") << 2147483.647f << "2147483,750 seconds";
        QTest::newRow("the largest single-precision value")
            << QByteArray("C") << 3.40282347e38f << "340282346638528859811704183484516925440.000 seconds";
        QTest::newRow("Arabic decimal separator, 1234 ms") << QByteArray("ps_AF.UTF-8") << 1.234f << "1٫234 seconds";
        QTest::newRow("Arabic decimal separator, 250 ms") << QByteArray("ps_AF.UTF-8") << 0.25f << "٫250 seconds";
        // An empty decimal point would make 26 ms "0026 seconds", read as 26 s.
        QTest::newRow("empty decimal point, 26 ms") << QByteArray("xx_NOPOINT.UTF-8") << 0.026f << ".026 seconds";
        QTest::newRow("empty decimal point, 1234 ms") << QByteArray("xx_NOPOINT.UTF-8") << 1.234f << "1.234 seconds";
    }

    void shouldShowElapsedSeconds()
    {
        QFETCH(float, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ElapsedText(seconds)), text);
    }

    // The regional decimal separator, kept where it marks the point plainly, else '.'.
    void shouldKeepOnlyASeparatorThatMarksThePoint_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("regional");
        QTest::addColumn<QString>("shown");
        const QByteArray c("C");
        QTest::newRow("point") << c << "." << ".";
        QTest::newRow("comma") << c << "," << ",";
        QTest::newRow("Arabic decimal separator") << c << "\u066B" << "\u066B";
        QTest::newRow("middle dot") << c << "\u00B7" << "\u00B7";
        QTest::newRow("slash, Persian on older Windows") << c << "/" << "/";
        QTest::newRow("three characters, Windows' most") << c << "<->" << "<->";
        QTest::newRow("three characters of two bytes each") << c << "\u00B7\u00B7\u00B7" << "\u00B7\u00B7\u00B7";
        QTest::newRow("a character of plane 1") << c << "\U0001F538" << "\U0001F538";
        QTest::newRow("empty") << c << "" << ".";
        QTest::newRow("four characters") << c << "<-->" << ".";
        QTest::newRow("ten characters") << c << "XXXXXXXXXX" << ".";
        QTest::newRow("a digit") << c << "0" << ".";
        QTest::newRow("a digit after a comma") << c << ",5" << ".";
        QTest::newRow("space") << c << " " << ".";
        QTest::newRow("no-break space") << c << "\u00A0" << ".";
        QTest::newRow("narrow no-break space") << c << "\u202F" << ".";
        QTest::newRow("ideographic space") << c << "\u3000" << ".";
        QTest::newRow("tab") << c << "\t" << ".";
        QTest::newRow("a control of Latin-1") << c << "\u0085" << ".";
        QTest::newRow("zero-width space") << c << "\u200B" << ".";
        QTest::newRow("right-to-left mark") << c << "\u200F" << ".";
        QTest::newRow("a comma with a right-to-left mark") << c << ",\u200F" << ".";
        QTest::newRow("Arabic letter mark") << c << "\u061C" << ".";
        QTest::newRow("word joiner") << c << "\u2060" << ".";
        QTest::newRow("a combining acute accent") << c << "\u0301" << ".";
        QTest::newRow("byte order mark") << c << "\uFEFF" << ".";
        QTest::newRow("replacement character") << c << "\uFFFD" << ".";
        QTest::newRow("a tag of plane 14") << c << "\U000E0041" << ".";
    }

    void shouldKeepOnlyASeparatorThatMarksThePoint()
    {
        QFETCH(QString, regional);
        QFETCH(QString, shown);
        QCOMPARE(QString::fromStdString(FigureSeparator(regional.toStdString())), shown);
    }

    // Bytes that are no UTF-8 at all: an encoding's text taken for UTF-8.
    void shouldReplaceASeparatorThatIsNoUtf8_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("regional");
        QTest::newRow("a byte of Latin-1") << QByteArray("C") << QByteArray("\xB7");
        QTest::newRow("a lead byte without its continuation") << QByteArray("C") << QByteArray("\xD9");
        QTest::newRow("a continuation byte alone") << QByteArray("C") << QByteArray("\x80");
        QTest::newRow("a comma in two bytes, overlong") << QByteArray("C") << QByteArray("\xC0\xAC");
        QTest::newRow("a surrogate in three bytes") << QByteArray("C") << QByteArray("\xED\xA0\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("C") << QByteArray("\xF4\x90\x80\x80");
    }

    void shouldReplaceASeparatorThatIsNoUtf8()
    {
        QFETCH(QByteArray, regional);
        QCOMPARE(FigureSeparator(regional.toStdString()), std::string("."));
    }

    // tembrel-bench's figures have '.' whatever the regional settings: the switch is the
    // process's, so a child process of its own takes it.
    void shouldShowFiguresWithAPointWhenAsked_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8");
        QTest::newRow("Pashto") << QByteArray("ps_AF.UTF-8");
        QTest::newRow("empty decimal point") << QByteArray("xx_NOPOINT.UTF-8");
    }

    void shouldShowFiguresWithAPointWhenAsked()
    {
        const auto [status, output] = RunInChild([] {
            ShowFiguresWithAPoint();
            const std::string texts = ElapsedText(1.234f) + "; " + ElapsedText(0.026f);
            (void)!write(STDERR_FILENO, texts.data(), texts.size());
        });
        QCOMPARE(status, 0);
        QCOMPARE(output, QByteArray("1.234 seconds; .026 seconds"));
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
        // A time of day stays in its own day: its last half second is its last second, never
        // the next day's midnight, nor a 24th hour.
        QTest::newRow("the day's last half second") << QByteArray("C") << (23 * 3600 + 59 * 60 + 59.6) / 86400.0 << "23:59:59";
        QTest::newRow("a hair before midnight") << QByteArray("C") << (86400 - 1e-6) / 86400.0 << "23:59:59";
        QTest::newRow("the day's last second, rounded down") << QByteArray("C") << (23 * 3600 + 59 * 60 + 59.4) / 86400.0 << "23:59:59";
        QTest::newRow("US format, the day's last half second")
            << QByteArray("en_US.UTF-8") << (23 * 3600 + 59 * 60 + 59.6) / 86400.0 << "11:59:59 PM";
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
        QCOMPARE(QString::fromStdString(DateText({date, {}})), text);
    }

    // A time of day carries its own zone: the name and offset it was read with, in summer
    // and in winter alike.
    void shouldShowTheTimesOwnZone_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("daylightSaving");
        QTest::addColumn<QString>("text");
        const double evening = (21 * 3600 + 27 * 60 + 15) / 86400.0;
        const double noon = (12 * 3600 + 27 * 60 + 15) / 86400.0;
        const double afternoon = (15 * 3600 + 57 * 60 + 15) / 86400.0;
        QTest::newRow("%Z, daylight saving") << QByteArray("en_IN.UTF-8") << evening << "AEDT" << 39600 << true << "09:27:15 PM AEDT";
        QTest::newRow("%Z, standard time") << QByteArray("en_IN.UTF-8") << evening << "AEST" << 36000 << false << "09:27:15 PM AEST";
        QTest::newRow("%Z, Devanagari") << QByteArray("hi_IN.UTF-8") << afternoon << "IST" << 19800 << false << "03:57:15 अपराह्न IST";
        QTest::newRow("%Z first, Arabic") << QByteArray("ar_EG.UTF-8") << afternoon << "IST" << 19800 << false << "IST 03:57:15 م";
        QTest::newRow("%z, daylight saving") << QByteArray("nb_NO.UTF-8") << noon << "CEST" << 7200 << true << "kl. 12.27 +0200";
        QTest::newRow("%z, standard time") << QByteArray("nb_NO.UTF-8") << noon << "CET" << 3600 << false << "kl. 12.27 +0100";
        QTest::newRow("%z, west of UTC, half hour") << QByteArray("nb_NO.UTF-8") << noon << "NST" << -12600 << false << "kl. 12.27 -0330";
        QTest::newRow("no zone in the C format") << QByteArray("C") << noon << "AEDT" << 39600 << true << "12:27:15";
        // A name too long to show whole in a box gives way to the offset.
        const QString sixty(60, 'Z');
        QTest::newRow("%Z, a 60-letter name, shown") << QByteArray("en_IN.UTF-8") << evening << sixty << 10800 << false
                                                      << "09:27:15 PM " + sixty;
        QTest::newRow("%Z, a 61-letter name: the offset") << QByteArray("en_IN.UTF-8") << evening << sixty + "Z" << 10800
                                                           << false << "09:27:15 PM +0300";
        QTest::newRow("%Z, a 300-letter name: the offset") << QByteArray("en_IN.UTF-8") << evening << QString(300, 'Z')
                                                            << 19800 << false << "09:27:15 PM +0530";
        QTest::newRow("%Z first, a 300-letter name west of UTC: the offset")
            << QByteArray("ar_EG.UTF-8") << afternoon << QString(300, 'Z') << -12600 << true << "-0330 03:57:15 م";
        QTest::newRow("%z, a 300-letter name") << QByteArray("nb_NO.UTF-8") << noon << QString(300, 'Z') << 3600 << false
                                               << "kl. 12.27 +0100";
    }

    void shouldShowTheTimesOwnZone()
    {
        QFETCH(double, date);
        QFETCH(QString, zone);
        QFETCH(int, offset);
        QFETCH(bool, daylightSaving);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(DateText({date, {zone.toStdString(), offset, daylightSaving}})), text);
    }

    // Each length of UTF-8 character, at both ends of its range of code points, made from
    // the locale's own code for it: the zone's name (%Z) goes through as the locale reads it.
    void shouldDecodeEachLengthOfCharacter_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QByteArray>("text");
        const QByteArray utf8("en_IN.UTF-8"), latin1("en_IN.ISO-8859-1"), gb18030("en_IN.GB18030");
        QTest::newRow("U+007F, the last of 1 byte") << utf8 << QByteArray("\x7F") << QByteArray("09:27:15 PM \x7F");
        QTest::newRow("U+0080, the first of 2 bytes") << utf8 << QByteArray("\xC2\x80") << QByteArray("09:27:15 PM \xC2\x80");
        QTest::newRow("U+07FF, the last of 2 bytes") << utf8 << QByteArray("\xDF\xBF") << QByteArray("09:27:15 PM \xDF\xBF");
        QTest::newRow("U+0800, the first of 3 bytes") << utf8 << QByteArray("\xE0\xA0\x80") << QByteArray("09:27:15 PM \xE0\xA0\x80");
        QTest::newRow("U+FFFF, the last of 3 bytes") << utf8 << QByteArray("\xEF\xBF\xBF") << QByteArray("09:27:15 PM \xEF\xBF\xBF");
        QTest::newRow("U+10000, the first of 4 bytes") << utf8 << QByteArray("\xF0\x90\x80\x80") << QByteArray("09:27:15 PM \xF0\x90\x80\x80");
        QTest::newRow("U+20BB7, a character of plane 2") << utf8 << QByteArray("\xF0\xA0\xAE\xB7") << QByteArray("09:27:15 PM \xF0\xA0\xAE\xB7");
        QTest::newRow("U+10FFFF, the last of 4 bytes") << utf8 << QByteArray("\xF4\x8F\xBF\xBF") << QByteArray("09:27:15 PM \xF4\x8F\xBF\xBF");
        QTest::newRow("U+0080 from ISO-8859-1") << latin1 << QByteArray("\x80") << QByteArray("09:27:15 PM \xC2\x80");
        QTest::newRow("U+00E9 from ISO-8859-1") << latin1 << QByteArray("\xE9") << QByteArray("09:27:15 PM \xC3\xA9");
        QTest::newRow("U+00FF from ISO-8859-1") << latin1 << QByteArray("\xFF") << QByteArray("09:27:15 PM \xC3\xBF");
        QTest::newRow("U+10000 from GB18030") << gb18030 << QByteArray("\x90\x30\x81\x30") << QByteArray("09:27:15 PM \xF0\x90\x80\x80");
        QTest::newRow("U+20BB7 from GB18030") << gb18030 << QByteArray("\x95\x34\xB2\x35") << QByteArray("09:27:15 PM \xF0\xA0\xAE\xB7");
        QTest::newRow("U+10FFFF from GB18030") << gb18030 << QByteArray("\xE3\x32\x9A\x35") << QByteArray("09:27:15 PM \xF4\x8F\xBF\xBF");
    }

    void shouldDecodeEachLengthOfCharacter()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QByteArray, text);
        const double evening = (21 * 3600 + 27 * 60 + 15) / 86400.0;
        QCOMPARE(QByteArray::fromStdString(DateText({evening, {zone.toStdString(), 19800, false}})), text);
    }

    // The time of day read from the clock carries the zone in force then. POSIX zones that
    // keep daylight saving all year, or never have it, make the test the same on every date.
    void shouldCarryTheZoneInForceNow_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QString>("shown");
        QTest::newRow("%Z, daylight saving") << QByteArray("en_IN.UTF-8") << "AEST-10AEDT" + QByteArray(AlwaysSummer) << " AEDT";
        QTest::newRow("%Z, standard time") << QByteArray("en_IN.UTF-8") << QByteArray("AEST-10") << " AEST";
        QTest::newRow("%z, daylight saving") << QByteArray("nb_NO.UTF-8") << "CET-1CEST" + QByteArray(AlwaysSummer) << " +0200";
        QTest::newRow("%z, standard time") << QByteArray("nb_NO.UTF-8") << QByteArray("CET-1") << " +0100";
        QTest::newRow("%z, west of UTC") << QByteArray("nb_NO.UTF-8") << QByteArray("NST3:30") << " -0330";
        // Zone names are as long as TZ makes them: no text buffer of a fixed size runs out,
        // and a name too long to show whole gives way to the offset.
        const QByteArray sixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH";
        QTest::newRow("a 60-letter zone, Devanagari") << QByteArray("hi_IN.UTF-8") << sixty + "-3" << QString(" " + sixty);
        QTest::newRow("a 120-letter zone, Arabic") << QByteArray("ar_EG.UTF-8") << sixty + sixty + "-3" << QString("+0300 ");
        QTest::newRow("a 300-letter zone, Indian English")
            << QByteArray("en_IN.UTF-8") << QByteArray(300, 'Z') + "-5:30" << QString(" +0530");
    }

    void shouldCarryTheZoneInForceNow()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QString, shown);
        qputenv("TZ", tz);
        tzset();
        const QString text = QString::fromStdString(DateText(TimeOfDayNow()));
        QVERIFY2(text.contains(shown), qPrintable(text));
    }

    // The zones the clock is in over a year, each once: what the boxes' font is fitted to.
    void shouldFindTheZonesOfTheYear_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QStringList>("zones");
        QTest::newRow("Sydney") << QByteArray("C") << QByteArray("Australia/Sydney")
                                << QStringList{"AEDT 39600 daylight saving", "AEST 36000 standard"};
        QTest::newRow("Oslo") << QByteArray("C") << QByteArray("Europe/Oslo")
                              << QStringList{"CEST 7200 daylight saving", "CET 3600 standard"};
        QTest::newRow("Kolkata, no daylight saving") << QByteArray("C") << QByteArray("Asia/Kolkata")
                                                     << QStringList{"IST 19800 standard"};
        QTest::newRow("daylight saving all year") << QByteArray("C") << "AEST-10AEDT" + QByteArray(AlwaysSummer)
                                                  << QStringList{"AEDT 39600 daylight saving"};
        QTest::newRow("UTC") << QByteArray("C") << QByteArray("UTC") << QStringList{"UTC 0 standard"};
    }

    void shouldFindTheZonesOfTheYear()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QStringList, zones);
        qputenv("TZ", tz);
        tzset();
        QStringList found;
        for (const ClockZone& zone : ZonesOfTheComingYear())
            found << QString("%1 %2 %3")
                         .arg(QString::fromStdString(zone.name))
                         .arg(zone.offsetSeconds)
                         .arg(zone.daylightSaving ? "daylight saving" : "standard");
        found.sort();
        QCOMPARE(found, zones);
    }

    // A zone file that TZ names, rewritten while the program runs, gives the next time of
    // day its new zone: Berlin's file replaced by Tokyo's.
    void shouldFollowTheZoneFileTzNames_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<bool>("underTzdir");
        QTest::addColumn<Rewrite>("rewrite");
        QTest::newRow("TZ=:path, written over") << QByteArray("C") << QByteArray(":") << false << Rewrite::InPlace;
        QTest::newRow("TZ=:path, renamed over") << QByteArray("C") << QByteArray(":") << false << Rewrite::RenamedOver;
        QTest::newRow("TZ=path, renamed over") << QByteArray("C") << QByteArray("") << false << Rewrite::RenamedOver;
        QTest::newRow("TZ=name under TZDIR, written over") << QByteArray("C") << QByteArray("") << true << Rewrite::InPlace;
    }

    void shouldFollowTheZoneFileTzNames()
    {
        QFETCH(QByteArray, tz);
        QFETCH(bool, underTzdir);
        QFETCH(Rewrite, rewrite);
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QString zoneFile = directory.filePath("zone");
        QVERIFY(QFile::copy("/usr/share/zoneinfo/Europe/Berlin", zoneFile));
        {
            // Made an hour before the readings: a file rewritten in place within the second
            // of its last change looks unchanged to glibc.
            QFile file(zoneFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        if (underTzdir) {
            qputenv("TZDIR", QFile::encodeName(directory.path()));
            tz += "zone";
        } else {
            tz += QFile::encodeName(zoneFile);
        }
        qputenv("TZ", tz);
        tzset(); // the first zone as any earlier reading has it: only the second is the test's
        const QString before = ZoneText(TimeOfDayNow().zone);
        if (rewrite == Rewrite::InPlace) {
            QFile tokyo("/usr/share/zoneinfo/Asia/Tokyo"), file(zoneFile);
            QVERIFY(tokyo.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.write(tokyo.readAll()) > 0);
        } else {
            const QString newFile = directory.filePath("zone.new");
            QVERIFY(QFile::copy("/usr/share/zoneinfo/Asia/Tokyo", newFile));
            QCOMPARE(std::rename(QFile::encodeName(newFile).constData(), QFile::encodeName(zoneFile).constData()), 0);
        }
        const QString after = ZoneText(TimeOfDayNow().zone);
        QStringList zonesAfter;
        for (const ClockZone& zone : ZonesOfTheComingYear())
            zonesAfter << ZoneText(zone);
        QVERIFY2(BerlinZones.contains(before), qPrintable(before));
        QCOMPARE(after, "JST 32400");
        QCOMPARE(zonesAfter, QStringList{"JST 32400"});
    }

    // With TZ unset, the system's zone, /etc/localtime, pointed at another zone while the
    // program runs. The test's own /etc, holding only that link, stands in a mount namespace
    // of a child process of its own; where the system allows none, there is no verdict.
    void shouldFollowTheSystemsZone_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C") << QByteArray("C");
    }

    void shouldFollowTheSystemsZone()
    {
        QTemporaryDir directory;
        QVERIFY(directory.isValid());
        const QByteArray etc = QFile::encodeName(directory.path());
        QVERIFY(QFile::link("/usr/share/zoneinfo/Europe/Berlin", directory.filePath("localtime")));
        constexpr int NoNamespace = 3;
        const auto [status, output] = RunInChild([&] {
            auto say = [](const QByteArray& text) { (void)!write(STDERR_FILENO, text.constData(), size_t(text.size())); };
            if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                say(QByteArray("no mount namespace: ") + std::strerror(errno));
                _exit(NoNamespace);
            }
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || mount(etc.constData(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
                say(QByteArray("no bind mount over /etc: ") + std::strerror(errno));
                _exit(NoNamespace);
            }
            unsetenv("TZ");
            tzset();
            const QString before = ZoneText(TimeOfDayNow().zone);
            // As timedatectl sets the zone: a new link renamed over the old one.
            if (symlink("/usr/share/zoneinfo/Asia/Tokyo", "/etc/localtime.new") != 0
                || std::rename("/etc/localtime.new", "/etc/localtime") != 0)
                _exit(1);
            say((before + "; " + ZoneText(TimeOfDayNow().zone)).toUtf8());
        });
        if (status == NoNamespace)
            QSKIP(output.constData());
        QCOMPARE(status, 0);
        const QList<QByteArray> zones = output.split(';');
        QCOMPARE(zones.size(), 2);
        QVERIFY2(BerlinZones.contains(QString(zones[0])), output.constData());
        QCOMPARE(zones[1], " JST 32400");
    }

    void shouldReadTheLocalTimeOfDayWithoutADate_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C") << QByteArray("C");
    }

    void shouldReadTheLocalTimeOfDayWithoutADate()
    {
        int before = QTime::currentTime().msecsSinceStartOfDay();
        double now = TimeOfDayNow().date;
        int after = QTime::currentTime().msecsSinceStartOfDay();
        if (after < before)
            QSKIP("no verdict: midnight passed during the reading");
        double milliseconds = now * 86400000.0;
        QVERIFY(now >= 0.0 && now < 1.0);
        QVERIFY2(milliseconds >= before - 1 && milliseconds <= after + 1,
                 qPrintable(QString("%1 not in %2..%3").arg(milliseconds).arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestTexts)
#include "tst_texts.moc"
