#include <QtTest>

#include <QLineEdit>

#include <memory>

#include "eventpump.h"
#include "twips.h"

// The toolkit on bare widgets. Twips become pixels and pixels twips at the resolution
// CTest runs this at (96, 120, 144 and 192 DPI), each row with the pixels as
// literals: 15, 12, 10 and 7.5 twips a pixel, rounded to the nearest pixel; across, at the
// resolution across, and the outer width with the window's frame. And a run's pumps hold
// the windows' repaints and the boxes' texts until the screen is brought up to date.

namespace {

int WidgetDpi()
{
    QWidget probe;
    return probe.logicalDpiX();
}

// Twips compared as text, exactly: QCOMPARE forgives floating-point values a slip of one
// part in 10^5.
QString Exact(qreal twips)
{
    return QString::number(twips, 'g', 9);
}

QString Text(const QRectF& twips)
{
    return QString("%1 %2 %3 %4").arg(Exact(twips.x()), Exact(twips.y()), Exact(twips.width()), Exact(twips.height()));
}

QRectF TwipsOf(const QWidget* widget)
{
    return {LeftTwips(widget), TopTwips(widget), WidthTwips(widget), HeightTwips(widget)};
}

// Where a box of the window lies, and the same a few twips past whole pixels.
const QRectF BoxTwips(1440, 960, 1300, 285);
const QRectF OddTwips(1445, 965, 1305, 290);

struct PlaceCase {
    int dpi;
    const char* name;
    QRectF twips;
    QRect pixels;
    float movedLeft; // then the left edge alone is set to this
    int movedLeftPixels;
};

const PlaceCase placeCases[] = {
    {96, "a box", BoxTwips, {96, 64, 87, 19}, 9240, 616},
    {96, "odd twips", OddTwips, {96, 64, 87, 19}, 9245, 616},
    {120, "a box", BoxTwips, {120, 80, 108, 24}, 9240, 770},
    {120, "odd twips", OddTwips, {120, 80, 109, 24}, 9245, 770},
    {144, "a box", BoxTwips, {144, 96, 130, 29}, 9240, 924},
    {144, "odd twips", OddTwips, {145, 97, 131, 29}, 9245, 925},
    {192, "a box", BoxTwips, {192, 128, 173, 38}, 9240, 1232},
    {192, "odd twips", OddTwips, {193, 129, 174, 39}, 9245, 1233},
};

// A widget placed at BoxTwips, then moved in pixels by other means (or not at all).
struct ReadCase {
    int dpi;
    const char* name;
    QRect pixels;
    QRectF twips;
};

const ReadCase readCases[] = {
    {96, "not moved: as set", {96, 64, 87, 19}, BoxTwips},
    {96, "moved a pixel each way", {97, 65, 88, 20}, {1455, 975, 1320, 300}},
    {120, "not moved: as set", {120, 80, 108, 24}, BoxTwips},
    {120, "moved a pixel each way", {121, 81, 109, 25}, {1452, 972, 1308, 300}},
    {144, "not moved: as set", {144, 96, 130, 29}, BoxTwips},
    {144, "moved a pixel each way", {145, 97, 131, 30}, {1450, 970, 1310, 300}},
    {192, "not moved: as set", {192, 128, 173, 38}, BoxTwips},
    {192, "moved a pixel each way", {193, 129, 174, 39}, {1447.5, 967.5, 1305, 292.5}},
};

// The window's outer width set, then its client width changed by a pixel by other means.
// Not shown, a window has no frame; shown on the offscreen platform, one of 2 pixels at
// either side.
struct OuterWidthCase {
    int dpi;
    const char* name;
    int framePixels;
    float twips;
    int clientPixels;
    float oneMorePixelTwips;
};

const OuterWidthCase outerWidthCases[] = {
    {96, "the window", 0, 7605, 507, 7620},
    {96, "widened by a column", 0, 9165, 611, 9180},
    {96, "shown, in its frame", 4, 7605, 503, 7620},
    {96, "shown and widened", 4, 9165, 607, 9180},
    {120, "the window", 0, 7605, 634, 7620},
    {120, "widened by a column", 0, 9165, 764, 9180},
    {120, "shown, in its frame", 4, 7605, 630, 7620},
    {120, "shown and widened", 4, 9165, 760, 9180},
    {144, "the window", 0, 7605, 761, 7620},
    {144, "widened by a column", 0, 9165, 917, 9180},
    {144, "shown, in its frame", 4, 7605, 757, 7620},
    {144, "shown and widened", 4, 9165, 913, 9180},
    {192, "the window", 0, 7605, 1014, 7612.5},
    {192, "widened by a column", 0, 9165, 1222, 9172.5},
    {192, "shown, in its frame", 4, 7605, 1010, 7612.5},
    {192, "shown and widened", 4, 9165, 1218, 9172.5},
};

// A widget whose pixels are not square: the resolution across and the one down differ, so
// that a conversion that reads the wrong one shows.
class NonSquareWidget : public QWidget {
public:
    NonSquareWidget(int across, int down, QWidget* parent = nullptr)
        : QWidget(parent), across(across), down(down)
    {
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        if (metric == PdmDpiX)
            return across;
        if (metric == PdmDpiY)
            return down;
        return QWidget::metric(metric);
    }

private:
    int across, down;
};

// Rows are stated for every resolution; a run takes those of its own.
template <typename Case, std::size_t Count, typename Add>
void AddRowsAtThisDpi(const Case (&cases)[Count], Add add)
{
    for (const Case& row : cases)
        if (row.dpi == WidgetDpi())
            add(QTest::newRow(qPrintable(QString("%1 DPI: %2").arg(row.dpi).arg(row.name))), row);
}

// What happens to the box while its repaints may be held.
enum class Change { Repaint, Text };

} // namespace

Q_DECLARE_METATYPE(Change)

class TestToolkit : public QObject {
    Q_OBJECT

public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (receiver == box && event->type() == QEvent::Paint)
            ++boxPaints;
        return false;
    }

private:
    std::unique_ptr<QWidget> window;
    QLineEdit* box = nullptr;
    int boxPaints = 0;

    // A window with one box showing "10", on the screen and painted, as the program
    // waits for events between runs.
    void ShowWindow()
    {
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        box = new QLineEdit(window.get());
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus); // no blinking cursor to repaint
        box->setGeometry(10, 10, 200, 30);
        SetBoxTextByNextUpdate(box, "10");
        box->installEventFilter(this);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        WaitForEvents();
        QVERIFY(boxPaints > 0);
        boxPaints = 0;
    }

    // The event loop waits for events once, for 10 ms.
    static void WaitForEvents()
    {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void Apply(Change change, const QString& text)
    {
        if (change == Change::Repaint)
            box->update();
        else
            SetBoxTextByNextUpdate(box, text);
    }

    // A run's pumps, one after another, for `ms` milliseconds.
    static void PumpFor(int ms)
    {
        QElapsedTimer pumping;
        pumping.start();
        while (pumping.elapsed() < ms)
            PumpWindowEvents();
    }

    static void AddChangeRows()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("a repaint asked for") << Change::Repaint;
        QTest::newRow("a text set") << Change::Text;
    }

private slots:
    void init() { EndPacingAndUpdateScreen(); } // no run goes on from the last test

    void cleanup()
    {
        EndPacingAndUpdateScreen();
        window.reset();
        box = nullptr;
        boxPaints = 0;
    }

    // Without this, a platform that ignored the resolution asked for would pass every
    // geometry test with the rows of 96 DPI, or with none.
    void shouldRunAtTheResolutionAskedFor()
    {
        const int dpi = WidgetDpi();
        QVERIFY2(dpi == 96 || dpi == 120 || dpi == 144 || dpi == 192, qPrintable(QString::number(dpi)));
        if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QCOMPARE(dpi, qEnvironmentVariableIntValue("QT_FONT_DPI"));
    }

    void shouldPlaceInWholePixels_data()
    {
        QTest::addColumn<QRectF>("twips");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<float>("movedLeft");
        QTest::addColumn<int>("movedLeftPixels");
        AddRowsAtThisDpi(placeCases, [](QTestData& row, const PlaceCase& place) {
            row << place.twips << place.pixels << place.movedLeft << place.movedLeftPixels;
        });
    }

    void shouldPlaceInWholePixels()
    {
        QFETCH(QRectF, twips);
        QFETCH(QRect, pixels);
        QFETCH(float, movedLeft);
        QFETCH(int, movedLeftPixels);
        QWidget parent;
        QWidget widget(&parent);
        PlaceTwips(&widget, twips.x(), twips.y(), twips.width(), twips.height());
        QCOMPARE(widget.geometry(), pixels);
        QCOMPARE(Text(TwipsOf(&widget)), Text(twips)); // read back as set

        SetLeftTwips(&widget, movedLeft);
        QCOMPARE(widget.geometry(), QRect(movedLeftPixels, pixels.y(), pixels.width(), pixels.height()));
        QCOMPARE(Text(TwipsOf(&widget)), Text({movedLeft, twips.y(), twips.width(), twips.height()}));
    }

    void shouldReadPixelsAsTwips_data()
    {
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QRectF>("twips");
        AddRowsAtThisDpi(readCases, [](QTestData& row, const ReadCase& read) {
            row << read.pixels << read.twips;
        });
    }

    void shouldReadPixelsAsTwips()
    {
        QFETCH(QRect, pixels);
        QFETCH(QRectF, twips);
        QWidget parent;
        QWidget widget(&parent);
        PlaceTwips(&widget, BoxTwips.x(), BoxTwips.y(), BoxTwips.width(), BoxTwips.height());
        widget.setGeometry(pixels);
        QCOMPARE(Text(TwipsOf(&widget)), Text(twips));
    }

    void shouldSetTheOuterWidth_data()
    {
        QTest::addColumn<int>("framePixels");
        QTest::addColumn<float>("twips");
        QTest::addColumn<int>("clientPixels");
        QTest::addColumn<float>("oneMorePixelTwips");
        AddRowsAtThisDpi(outerWidthCases, [](QTestData& row, const OuterWidthCase& outer) {
            row << outer.framePixels << outer.twips << outer.clientPixels << outer.oneMorePixelTwips;
        });
    }

    void shouldSetTheOuterWidth()
    {
        QFETCH(int, framePixels);
        QFETCH(float, twips);
        QFETCH(int, clientPixels);
        QFETCH(float, oneMorePixelTwips);
        QWidget window;
        window.resize(300, 100);
        if (framePixels > 0) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        QCOMPARE(window.frameGeometry().width() - window.width(), framePixels);
        SetOuterWidthTwips(&window, twips);
        QCOMPARE(window.width(), clientPixels);
        QCOMPARE(Exact(OuterWidthTwips(&window)), Exact(twips));
        window.setFixedWidth(clientPixels + 1);
        QCOMPARE(Exact(OuterWidthTwips(&window)), Exact(oneMorePixelTwips));
    }

    // Left edges, widths and the outer width go by the resolution across, tops and heights
    // by the one down; a widget of its own gives the two axes different ones, which no
    // screen of the tests does.
    void shouldConvertEachAxisAtItsOwnResolution_data()
    {
        QTest::addColumn<int>("across");
        QTest::addColumn<int>("down");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<float>("onePixelRightTwips");
        QTest::addColumn<float>("onePixelDownTwips");
        QTest::addColumn<int>("clientPixels");
        QTest::newRow("96 DPI across, 192 down") << 96 << 192 << QRect(96, 128, 87, 38) << 1455.f << 967.5f << 507;
        QTest::newRow("192 DPI across, 96 down") << 192 << 96 << QRect(192, 64, 173, 19) << 1447.5f << 975.f << 1014;
    }

    void shouldConvertEachAxisAtItsOwnResolution()
    {
        QFETCH(int, across);
        QFETCH(int, down);
        QFETCH(QRect, pixels);
        QFETCH(float, onePixelRightTwips);
        QFETCH(float, onePixelDownTwips);
        QFETCH(int, clientPixels);
        QWidget parent;
        NonSquareWidget widget(across, down, &parent);
        PlaceTwips(&widget, BoxTwips.x(), BoxTwips.y(), BoxTwips.width(), BoxTwips.height());
        QCOMPARE(widget.geometry(), pixels);
        widget.move(pixels.x() + 1, pixels.y() + 1);
        QCOMPARE(Exact(LeftTwips(&widget)), Exact(onePixelRightTwips));
        QCOMPARE(Exact(TopTwips(&widget)), Exact(onePixelDownTwips));

        NonSquareWidget window(across, down); // not shown: no frame
        SetOuterWidthTwips(&window, 7605);
        QCOMPARE(window.width(), clientPixels);
    }

    void shouldHoldWhilePumpsFollowEachOther_data() { AddChangeRows(); }

    void shouldHoldWhilePumpsFollowEachOther()
    {
        QFETCH(Change, change);
        ShowWindow();
        QElapsedTimer sinceFirstPump;
        sinceFirstPump.start();
        PumpWindowEvents();
        Apply(change, "20");
        PumpFor(20);
        if (sinceFirstPump.elapsed() >= ScreenUpdateIntervalMs) // a loaded machine: no verdict either way
            QSKIP("no verdict: too slow to see the hold");
        QCOMPARE(boxPaints, 0);
        QCOMPARE(box->text(), QString("10"));
    }

    void shouldReleaseAtTheInterval_data() { AddChangeRows(); }

    void shouldReleaseAtTheInterval()
    {
        QFETCH(Change, change);
        ShowWindow();
        QElapsedTimer sinceFirstPump;
        sinceFirstPump.start();
        PumpWindowEvents();
        Apply(change, "20");
        while (boxPaints == 0 && sinceFirstPump.elapsed() < 1000)
            PumpWindowEvents();
        const qint64 released = sinceFirstPump.elapsed();
        QVERIFY2(boxPaints > 0, "not repainted within 1 s of pumps");
        QVERIFY2(released >= ScreenUpdateIntervalMs, qPrintable(QString("repainted after %1 ms").arg(released)));
        QCOMPARE(box->text(), QString(change == Change::Text ? "20" : "10"));
    }

    void shouldReleaseAtTheEndOfARun_data() { AddChangeRows(); }

    void shouldReleaseAtTheEndOfARun()
    {
        QFETCH(Change, change);
        ShowWindow();
        PumpWindowEvents();
        Apply(change, "20");
        PumpWindowEvents();
        QCOMPARE(boxPaints, 0);
        EndPacingAndUpdateScreen();
        QVERIFY(boxPaints > 0);
        QCOMPARE(box->text(), QString(change == Change::Text ? "20" : "10"));
        SetBoxTextByNextUpdate(box, "30"); // after the run, at once
        QCOMPARE(box->text(), QString("30"));
    }

    void shouldReleaseWhenTheLoopWaits_data() { AddChangeRows(); }

    void shouldReleaseWhenTheLoopWaits()
    {
        QFETCH(Change, change);
        ShowWindow();
        QElapsedTimer sinceFirstPump;
        sinceFirstPump.start();
        PumpWindowEvents();
        Apply(change, "20");
        PumpWindowEvents();
        QCOMPARE(boxPaints, 0);
        WaitForEvents();
        if (sinceFirstPump.elapsed() >= ScreenUpdateIntervalMs) // a loaded machine: no verdict either way
            QSKIP("no verdict: too slow to tell the wait from the interval");
        QVERIFY(boxPaints > 0);
        QCOMPARE(box->text(), QString(change == Change::Text ? "20" : "10"));
    }

    // A box shown during a run shows at once the text that waits for it, the last one set:
    // a run's Start box appears with its time of day.
    void shouldShowABoxWithTheTextLastSet()
    {
        ShowWindow();
        box->hide();
        PumpWindowEvents();
        SetBoxTextByNextUpdate(box, "20");
        SetBoxTextByNextUpdate(box, "30");
        QCOMPARE(box->text(), QString("10"));
        ShowBox(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), QString("30"));
    }

    // A command clicked during a run runs a run of its own inside one of the first run's
    // pumps; the nested run's end brings the screen up to date, and the first run's next
    // pumps hold again.
    void shouldHoldAgainAfterANestedRun_data() { AddChangeRows(); }

    void shouldHoldAgainAfterANestedRun()
    {
        QFETCH(Change, change);
        ShowWindow();
        PumpWindowEvents();
        QMetaObject::invokeMethod(
            window.get(),
            [this] {
                PumpWindowEvents();
                SetBoxTextByNextUpdate(box, "nested");
                PumpWindowEvents();
                EndPacingAndUpdateScreen();
            },
            Qt::QueuedConnection);
        PumpWindowEvents(); // the nested run
        QCOMPARE(box->text(), QString("nested"));

        QElapsedTimer sincePump;
        sincePump.start();
        PumpWindowEvents();
        boxPaints = 0;
        Apply(change, "20");
        PumpFor(20);
        if (sincePump.elapsed() >= ScreenUpdateIntervalMs) // a loaded machine: no verdict either way
            QSKIP("no verdict: too slow to see the hold");
        QCOMPARE(boxPaints, 0);
        QCOMPARE(box->text(), QString("nested"));
        EndPacingAndUpdateScreen();
        QVERIFY(boxPaints > 0);
        QCOMPARE(box->text(), QString(change == Change::Text ? "20" : "nested"));
    }
};

QTEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
