#include <QtTest>

#include <QLineEdit>

#include <clocale>
#include <ctime>

#include "boxfamily.h"
#include "childprocess.h"
#include "timeandnumbertexts.h"
#include "frmtembrel.h"
#include "messageboxes.h"
#include "runtest.h"

// The boxes' font, fitted as the window is made, shows whole every text that a run can put
// in them: figures up to the stopwatch's limit of 2^31 - 1 ms, and the times of day in the
// regional format with the zones of the year, where the format shows them. CTest runs this
// at several font resolutions (QT_FONT_DPI).
class TestBoxFit : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, tz);
        qputenv("TZ", tz);
        tzset();
        if (!std::setlocale(LC_ALL, locale.constData()))
            QFAIL(qPrintable("locale " + locale + " is not available (LOCPATH=" + qgetenv("LOCPATH") + ")"));
    }

    void cleanup()
    {
        std::setlocale(LC_ALL, "C");
        qunsetenv("TZ");
        tzset();
    }

    void shouldShowEveryTextWhole_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("tz");
        // Below this resolution the texts would need glyphs of under a pixel: the fit refuses them.
        QTest::addColumn<int>("smallestDpi");
        QTest::newRow("C, UTC") << QByteArray("C") << QByteArray("UTC") << 0;
        QTest::newRow("German, Berlin") << QByteArray("de_DE.UTF-8") << QByteArray("Europe/Berlin") << 0;
        QTest::newRow("%Z: Indian English, Sydney") << QByteArray("en_IN.UTF-8") << QByteArray("Australia/Sydney") << 0;
        QTest::newRow("%Z: Hindi, Kolkata") << QByteArray("hi_IN.UTF-8") << QByteArray("Asia/Kolkata") << 0;
        QTest::newRow("%Z: Arabic, Cairo") << QByteArray("ar_EG.UTF-8") << QByteArray("Africa/Cairo") << 0;
        QTest::newRow("%z: Norwegian, Oslo") << QByteArray("nb_NO.UTF-8") << QByteArray("Europe/Oslo") << 0;
        QTest::newRow("%Z: Hindi, a 27-letter zone") << QByteArray("hi_IN.UTF-8") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZA-3") << 72;
        QTest::newRow("%Z: Arabic, a 52-letter zone")
            << QByteArray("ar_EG.UTF-8") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ-2") << 72;
        const QByteArray sixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH-3";
        QTest::newRow("%Z: Indian English, a 60-letter zone") << QByteArray("en_IN.UTF-8") << sixty << 72;
        QTest::newRow("%Z: Hindi, a 60-letter zone") << QByteArray("hi_IN.UTF-8") << sixty << 96;
        QTest::newRow("%Z: Arabic, a 60-letter zone") << QByteArray("ar_EG.UTF-8") << sixty << 72;
    }

    void shouldShowEveryTextWhole()
    {
        QFETCH(int, smallestDpi);
        if (QGuiApplication::primaryScreen()->logicalDotsPerInchX() < smallestDpi) {
            // Then the program says so in one line and a message box, and ends, rather than
            // show texts cut.
            const auto [status, errors] = RunInChild([] {
                AnswerMessageBoxes();
                frmTembrel window;
            });
            QCOMPARE(status, 1);
            QCOMPARE(errors, QByteArray("tembrel: the window's texts do not fit its controls at this screen resolution\n"
                                        "message box: Integer versus Variant Tembrel|the window's texts do not fit its "
                                        "controls at this screen resolution\n"));
            return;
        }
        std::vector<std::string> texts = {
            ElapsedText(.046f),         ElapsedText(99.999f),      ElapsedText(1000.05f),
            ElapsedText(88888.88f),     ElapsedText(1888888.875f), ElapsedText(2147483.647f), // 2^31 - 1 ms
        };
        for (const ClockZone& zone : ZonesOfTheComingYear())
            for (double date : {(23 * 3600 + 59 * 60 + 58) / 86400.0, (12 * 3600 + 58 * 60 + 58) / 86400.0,
                                (8 * 3600 + 48 * 60 + 38) / 86400.0, 0.0})
                texts.push_back(DateText({date, zone}));
        frmTembrel window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList cut;
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse}) {
            QLineEdit* box = window.ResultBox(TestKind::Lng, role, 0);
            QVERIFY(box);
            window.runs.ShowBox(TestKind::Lng, role, 0);
            for (const std::string& text : texts) {
                window.runs.SetBoxText(TestKind::Lng, role, 0, text);
                // A text shown whole looks the same with the cursor at either end.
                box->home(false);
                const QImage fromTheStart = box->grab().toImage();
                box->end(false);
                if (box->grab().toImage() != fromTheStart)
                    cut << box->objectName() + ": " + box->text();
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QString("at %1 DPI, %2 device pixels a pixel, font %3 px: ")
                                               .arg(window.logicalDpiX())
                                               .arg(window.devicePixelRatio())
                                               .arg(QFontInfo(window.findChild<QLineEdit*>()->font()).pixelSize())
                                           + cut.join("; ")));
    }

    // Long times of day, of a zone with a long name, make the Start and Stop boxes' font
    // smaller, and only theirs: the Elapsed boxes keep the font that they have in the same
    // locale with a zone of three letters. Where the times fit the others' font, the nine
    // boxes share it.
    void shouldFitTheTimesOfDayInTheirOwnBoxes_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<bool>("oneFont");
        // Below this resolution no font shows the times whole: the window refuses to open,
        // as shouldShowEveryTextWhole sees.
        QTest::addColumn<int>("smallestDpi");
        const QByteArray sixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH-3";
        QTest::newRow("C, UTC") << QByteArray("C") << QByteArray("UTC") << true << 0;
        QTest::newRow("German, Berlin") << QByteArray("de_DE.UTF-8") << QByteArray("Europe/Berlin") << true << 0;
        QTest::newRow("US English, New York") << QByteArray("en_US.UTF-8") << QByteArray("America/New_York") << true << 0;
        QTest::newRow("%Z: Indian English, a 60-letter zone") << QByteArray("en_IN.UTF-8") << sixty << false << 72;
        QTest::newRow("%Z: Hindi, a 60-letter zone") << QByteArray("hi_IN.UTF-8") << sixty << false << 96;
        QTest::newRow("%Z: Arabic, a 60-letter zone") << QByteArray("ar_EG.UTF-8") << sixty << false << 72;
    }

    void shouldFitTheTimesOfDayInTheirOwnBoxes()
    {
        QFETCH(bool, oneFont);
        QFETCH(int, smallestDpi);
        if (QGuiApplication::primaryScreen()->logicalDotsPerInchX() < smallestDpi)
            QSKIP("no font shows these times whole at this resolution");
        // The pixel sizes of one role's boxes, Variants' to Long Integer's.
        auto sizesOf = [](frmTembrel& window, BoxRole role) {
            QList<int> sizes;
            for (TestKind test : {TestKind::Var, TestKind::Int, TestKind::Lng})
                sizes << QFontInfo(window.ResultBox(test, role, 0)->font()).pixelSize();
            return sizes;
        };
        QList<int> elapsed, start, stop;
        {
            frmTembrel window;
            elapsed = sizesOf(window, BoxRole::Elapse);
            start = sizesOf(window, BoxRole::Start);
            stop = sizesOf(window, BoxRole::Stop);
        }
        qputenv("TZ", "UTC");
        frmTembrel inUtc;
        const int ordinary = sizesOf(inUtc, BoxRole::Elapse)[0];
        QCOMPARE(elapsed, QList<int>(3, ordinary));
        QCOMPARE(stop, start);
        QCOMPARE(start, QList<int>(3, start[0]));
        QCOMPARE(start[0] == ordinary, oneFont);
        QVERIFY(start[0] <= ordinary);
    }

    // A figure too wide for the boxes' font comes smaller in its own box alone; the usual
    // figures, and a column added meanwhile, keep the font the window fitted.
    void shouldShrinkOnlyForATextTooWide_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("tz");
        QTest::newRow("C, UTC") << QByteArray("C") << QByteArray("UTC");
    }

    void shouldShrinkOnlyForATextTooWide()
    {
        frmTembrel window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit* box = window.ResultBox(TestKind::Lng, BoxRole::Elapse, 0);
        QVERIFY(box);
        const int fitted = QFontInfo(box->font()).pixelSize();
        window.runs.SetBoxText(TestKind::Lng, BoxRole::Elapse, 0, ElapsedText(99.999f));
        QCOMPARE(QFontInfo(box->font()).pixelSize(), fitted);
        window.runs.SetBoxText(TestKind::Lng, BoxRole::Elapse, 0, ElapsedText(2147483.647f));
        QVERIFY2(QFontInfo(box->font()).pixelSize() < fitted, qPrintable(box->text()));
        window.runs.PrepareColumn(TestKind::Lng, 1);
        QCOMPARE(QFontInfo(window.ResultBox(TestKind::Lng, BoxRole::Elapse, 1)->font()).pixelSize(), fitted);
        window.runs.SetBoxText(TestKind::Lng, BoxRole::Elapse, 0, ElapsedText(.004f));
        QCOMPARE(QFontInfo(box->font()).pixelSize(), fitted);
    }
};

QTEST_MAIN(TestBoxFit)
#include "tst_boxfit.moc"
