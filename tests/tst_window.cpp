#include <QtTest>

#include <QAccessible>
#include <QClipboard>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>

#include <chrono>
#include <clocale>

#include "childprocess.h"
#include "timeandnumbertexts.h"
#include "controlledcount.h"
#include "failure.h"
#include "frmtembrel.h"
#include "modtime.h"
#include "runtest.h"
#include "eventpump.h"
#include "twips.h"

Q_DECLARE_METATYPE(TestKind)
Q_DECLARE_METATYPE(BoxRole)

namespace {

// The controls that the rows below put the focus on or look at: the five buttons, and the
// Long Integer Elapsed box of a column.
enum class Control { RunAll, Long, Short, Variant, End, LongElapsed };

// Only LongElapsed looks at the column; the buttons exist once. A column that has not been
// prepared yet has no box, so the result can be null.
QWidget* ControlOf(const frmTembrel& window, Control control, int column = 0)
{
    switch (control) {
    case Control::RunAll:
        return window.RunAllButton();
    case Control::Long:
        return window.TestButton(TestKind::Lng);
    case Control::Short:
        return window.TestButton(TestKind::Int);
    case Control::Variant:
        return window.TestButton(TestKind::Var);
    case Control::End:
        return window.EndButton();
    case Control::LongElapsed:
        return window.ResultBox(TestKind::Lng, BoxRole::Elapse, column);
    }
    // Reached only with a value outside the enumeration, as each enumerator returns in the switch.
    return nullptr;
}

// Shows the window and waits until it is active, as a user would find it.
bool Shown(frmTembrel& window)
{
    // QApplication has a focus widget only while one of its windows is active, so tests that read
    // the focus or send keys to it depend on this wait. The result is false when the wait times
    // out, and callers have to check it.
    window.show();
    return QTest::qWaitForWindowActive(&window);
}

// In a child process that ends the program: its window, shown and active, kept until the
// end; where it did not become active, a line on standard error says so, which the test
// reads with the rest.
frmTembrel* ShownInChild()
{
    auto* window = new frmTembrel;
    if (!Shown(*window))
        std::fprintf(stderr, "window not active\n");
    return window;
}

QString FocusName()
{
    // The focus widget is null when no window is active; the substitute name then shows in the
    // failure message of a comparison.
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString("(none)");
}

// The copied results after their first block, which names the program and the machine.
QString AfterTheHeader(const QString& copied)
{
    // The first blank line ends the header block, and 2 skips its two line breaks. A later blank
    // line, such as the one before the summary, stays in the result.
    return copied.mid(copied.indexOf("\n\n") + 2);
}

// A click that waits in the event queue until a pump delivers it.
void QueueClick(QPushButton* button)
{
    // Queued, the click only posts an event and returns. It runs when an event loop or a
    // workload's pump next processes events, which is how a click is made to land inside a run.
    QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
}

// The finished runs, in the order they wrote their elapsed seconds: "Lng 0", "Int 1", ...
struct FinishLog {
    QStringList finished;
    // Puts a wrapper around the window's text function. The wrapper keeps this log's address, so
    // the log has to stay alive and in place while runs may write. Runs that finished before the
    // call are not in the log, which tests use to leave out their preparations.
    void Watch(frmTembrel& window)
    {
        // A copy, taken before the member is replaced. A wrapper that called
        // window.runs.SetBoxText instead would call itself without end.
        auto write = window.runs.SetBoxText;
        window.runs.SetBoxText = [this, write](TestKind test, BoxRole role, std::int16_t column, const std::string& text) {
            write(test, role, column, text);
            // Indexed by the value of the enumerator, so TestKind has to number Lng, Int and Var
            // from 0 in this order.
            const char* tags[] = {"Lng", "Int", "Var"};
            // Progress such as "10" goes to the same Elapsed box during a run; the ending "
            // seconds" tells the final figure from it.
            if (role == BoxRole::Elapse && text.ends_with(" seconds"))
                finished << QString("%1 %2").arg(tags[int(test)]).arg(column);
        };
    }
};

// What a user does to the window, as the window system would deliver it.
enum class UserAction { None, ClickLong, ClickVariants, AltS, Enter, Esc, AltE, ClickEnd, WindowSystemClose };

void Perform(frmTembrel& window, UserAction action)
{
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    switch (action) {
    case UserAction::None:
        break;
    case UserAction::ClickLong:
        QTest::mouseClick(window.TestButton(TestKind::Lng), Qt::LeftButton);
        break;
    case UserAction::ClickVariants:
        QTest::mouseClick(window.TestButton(TestKind::Var), Qt::LeftButton);
        break;
    case UserAction::AltS:
        QTest::keyClick(focus, Qt::Key_S, Qt::AltModifier);
        break;
    case UserAction::Enter:
        QTest::keyClick(focus, Qt::Key_Return);
        break;
    case UserAction::Esc:
        QTest::keyClick(focus, Qt::Key_Escape);
        break;
    case UserAction::AltE:
        QTest::keyClick(focus, Qt::Key_E, Qt::AltModifier);
        break;
    case UserAction::ClickEnd:
        QTest::mouseClick(window.EndButton(), Qt::LeftButton);
        break;
    case UserAction::WindowSystemClose: {
        QCloseEvent close; // as the window system delivers its close request
        QCoreApplication::sendEvent(window.windowHandle(), &close);
        break;
    }
    }
}

// The action waits in the event queue until a pump delivers it, as a user's input does.
void QueueAction(frmTembrel& window, UserAction action)
{
    QMetaObject::invokeMethod(&window, [&window, action] { Perform(window, action); }, Qt::QueuedConnection);
}

// Writes on standard error, a line each, what the window's runs do from the moment it
// watches them: each text a run writes ("Lng 0 Start text (time)", "Lng 0 Elapse text 10"),
// each box it shows ("Lng 0 Stop shown"), its duration kept for the copy, its end, and each
// pass its workload reaches ("Lng 0 pass 5"), counted by the run's own pumps. Before the
// pump of each pass, `atPass` is told the pass and how deep the run is nested (1: the
// outermost run).
class RunRecorder {
public:
    std::function<void(int depth, int pass)> atPass;

    void Watch(frmTembrel& window)
    {
        RunWindow& runs = window.runs;
        runs.SetBoxText = [this, write = runs.SetBoxText](TestKind test, BoxRole role, std::int16_t column,
                                                          const std::string& text) {
            if (role == BoxRole::Start) // the first thing a run does in its column
                running.push_back({test, column, 0});
            const QString shown = role == BoxRole::Elapse ? QString::fromStdString(text) : QString("(time)");
            Say(test, column, QString("%1 text %2").arg(RoleNames[int(role)], shown));
            write(test, role, column, text);
        };
        runs.ShowBox = [show = runs.ShowBox](TestKind test, BoxRole role, std::int16_t column) {
            Say(test, column, QString("%1 shown").arg(RoleNames[int(role)]));
            show(test, role, column);
        };
        runs.KeepDuration = [keep = runs.KeepDuration](TestKind test, std::int16_t column, std::int64_t duration) {
            Say(test, column, "duration kept");
            keep(test, column, duration);
        };
        runs.ShowEndOfRun = [this, end = runs.ShowEndOfRun](TestKind test, std::int16_t column) {
            Say(test, column, "end of run");
            if (!running.empty())
                running.pop_back();
            end(test, column);
        };
        runs.Pump = [this, pump = runs.Pump] {
            if (running.empty()) {
                std::fprintf(stderr, "a pump outside any run\n");
            } else {
                Run& run = running.back();
                Say(run.test, run.column, QString("pass %1").arg(++run.passes));
                if (atPass)
                    atPass(int(running.size()), run.passes);
            }
            pump();
        };
    }

private:
    static constexpr const char* Tags[TestCount] = {"Lng", "Int", "Var"};
    static constexpr const char* RoleNames[RoleCount] = {"Start", "Stop", "Elapse"};
    struct Run {
        TestKind test;
        std::int16_t column;
        int passes;
    };
    std::vector<Run> running; // the runs under way, the innermost last

    static void Say(TestKind test, std::int16_t column, const QString& what)
    {
        std::fprintf(stderr, "%s %d %s\n", Tags[int(test)], column, qPrintable(what));
    }
};

// What RunRecorder writes of a run in column 0 from its start to the pump of pass `passes`.
QByteArray RecordedUntilPass(const char* run, int passes)
{
    QByteArray lines = QByteArray(run) + " 0 Start text (time)\n" + run + " 0 Start shown\n" + run + " 0 Elapse shown\n";
    for (int pass = 1; pass <= passes; ++pass)
        lines += QByteArray(run) + " 0 pass " + QByteArray::number(pass) + "\n";
    return lines;
}

// The right edge, in pixels, of what has been painted of a window since the watch began.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) { window->installEventFilter(this); }
    int paintedTo = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // QRect::right() is the last column inside the rectangle, so 1 is added to get a figure
        // comparable with width(): a rectangle from 0 that is 611 wide has right() 610. The
        // maximum keeps the furthest edge when the painting comes in several pieces.
        if (event->type() == QEvent::Paint)
            paintedTo = std::max(paintedTo, static_cast<QPaintEvent*>(event)->rect().right() + 1);
        // The event goes on to the window; returning true would keep it from being painted.
        return false;
    }
};

// A run of a test's plan: its test, the milliseconds that its box counts, and the
// microseconds that the copy is given for it.
struct PlannedRun {
    TestKind test;
    int milliseconds;
    qint64 microseconds;
};

// The moments of an outer run with a run nested inside it at which a plan copies the results.
enum class CopyMoment { InOuterBeforeNested, InNested, InOuterAfterNested, AfterBoth };

// The copied results after their first block, each time of day as "(time)".
QString CopiedRuns()
{
    static const QRegularExpression timeOfDay("\\d\\d:\\d\\d:\\d\\d");
    return AfterTheHeader(QApplication::clipboard()->text()).replace(timeOfDay, "(time)");
}

// Ctrl+C on "&Run ALL 3", as a user presses it.
void PressCtrlC(frmTembrel& window)
{
    QTest::keyClick(window.RunAllButton(), Qt::Key_C, Qt::ControlModifier);
}

// Hands the copy the microseconds that `microseconds` gives for each run, by test and
// column, in place of the monotonic clock's.
void GiveDurations(frmTembrel& window, std::function<qint64(TestKind test, std::int16_t column)> microseconds)
{
    window.runs.KeepDuration = [keep = window.runs.KeepDuration, microseconds](TestKind test, std::int16_t column,
                                                                               std::int64_t) {
        keep(test, column, microseconds(test, column));
    };
}

// One pump and one progress text: enough for a run to go through all its steps, for tests that
// need runs to have happened but not their durations.
void QuickWorkload(const ProgressSink& progress, const PumpEvents& pump)
{
    pump();
    progress("10");
}

} // namespace

Q_DECLARE_METATYPE(Control)
Q_DECLARE_METATYPE(UserAction)
Q_DECLARE_METATYPE(PlannedRun)
Q_DECLARE_METATYPE(CopyMoment)

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // On Unix, Qt's application object takes the C library's locale from the environment.
        // Going back to "C" keeps the texts of times and numbers independent of the machine.
        std::setlocale(LC_ALL, "C");
        // The offscreen platform has no window system to hand a fixed size to, and says so
        // each time the window's width is set.
        static QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
                // Only this one message is dropped; everything else goes to the handler that was
                // installed before. The variable is static so that a lambda without captures, the
                // only kind that converts to a handler, can reach it.
                if (!message.contains("does not support propagateSizeHints"))
                    previous(type, context, message);
            });
    }

    // Runs before each test and each row. Several tests set CountSource to ControlledCount and
    // leave it there, so the count is bound anew for whoever comes next.
    void init() { modTime::BindCount(); }

    // Positions and sizes are in twips. All of them are multiples of 15, the twips in a pixel at
    // 96 DPI: a button of 1215 by 495 is 81 by 33 pixels.
    void shouldLayOutEveryButton_data()
    {
        QTest::addColumn<Control>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<QString>("caption");
        auto row = [](Control button, const char* name, float left, float top, float width, float height,
                      const char* caption) {
            // One name serves as the title of the row and as the object name that the button must
            // have.
            QTest::newRow(name) << button << QString(name) << left << top << width << height << QString(caption);
        };
        row(Control::RunAll, "cmdRunALL3", 2400, 4920, 1215, 495, "&Run ALL 3");
        row(Control::Long, "cmdLong", 120, 3840, 1215, 495, "&Long Integer");
        row(Control::Short, "cmdShort", 120, 2160, 1215, 495, "&Short Integer");
        row(Control::Variant, "cmdVariant", 120, 480, 1215, 495, "&Variants");
        row(Control::End, "cmdStop", 4440, 4920, 1215, 495, "&End");
    }

    void shouldLayOutEveryButton()
    {
        QFETCH(Control, button);
        QFETCH(QString, name);
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(QString, caption);
        frmTembrel window;
        QVERIFY(Shown(window));
        auto* control = qobject_cast<QPushButton*>(ControlOf(window, button));
        QVERIFY(control);
        QCOMPARE(control->objectName(), name);
        QCOMPARE(LeftTwips(control), left);
        QCOMPARE(TopTwips(control), top);
        QCOMPARE(WidthTwips(control), width);
        QCOMPARE(HeightTwips(control), height);
        QCOMPARE(control->text(), caption);
        // A child is visible only while its window is, so this depends on the window having been
        // shown.
        QVERIFY(control->isVisible());
    }

    // Element 0 of each box family, laid out with the window, hidden.
    void shouldLayOutEveryBox_data()
    {
        QTest::addColumn<TestKind>("test");
        QTest::addColumn<BoxRole>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<QString>("text");
        // The width of 1300 twips is no whole number of pixels: at 96 DPI it is 86.67, placed as
        // 87. WidthTwips is expected to give back the 1300 that was set, not 87 times 15, which is
        // 1305.
        auto row = [](TestKind test, BoxRole role, const char* name, float left, float top, float width, float height,
                      const char* text) {
            QTest::newRow(name) << test << role << QString(name) << left << top << width << height << QString(text);
        };
        row(TestKind::Var, BoxRole::Start, "txtVarStart", 1440, 240, 1300, 285, "Start");
        row(TestKind::Var, BoxRole::Stop, "txtVarStop", 1440, 600, 1300, 285, "Stop");
        row(TestKind::Var, BoxRole::Elapse, "txtVarElapse", 1440, 960, 1300, 285, "Elapsed:");
        row(TestKind::Int, BoxRole::Elapse, "txtIntElapse", 1440, 2640, 1300, 285, "Elapsed:");
        row(TestKind::Int, BoxRole::Stop, "txtIntStop", 1440, 2280, 1300, 285, "Stop");
        row(TestKind::Int, BoxRole::Start, "txtIntStart", 1440, 1920, 1300, 285, "Start");
        row(TestKind::Lng, BoxRole::Start, "txtLngStart", 1440, 3600, 1300, 285, "Start");
        row(TestKind::Lng, BoxRole::Stop, "txtLngStop", 1440, 3960, 1300, 285, "Stop");
        row(TestKind::Lng, BoxRole::Elapse, "txtLngElapse", 1440, 4320, 1300, 285, "Elapsed:");
    }

    void shouldLayOutEveryBox()
    {
        QFETCH(TestKind, test);
        QFETCH(BoxRole, role);
        QFETCH(QString, name);
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(QString, text);
        frmTembrel window;
        QVERIFY(Shown(window));
        QLineEdit* box = window.ResultBox(test, role, 0);
        QVERIFY(box);
        QCOMPARE(box->objectName(), name);
        QCOMPARE(LeftTwips(box), left);
        QCOMPARE(TopTwips(box), top);
        QCOMPARE(WidthTwips(box), width);
        QCOMPARE(HeightTwips(box), height);
        QCOMPARE(box->text(), text);
        // Says something only because the window is on the screen: in a window not yet shown,
        // every child would be invisible.
        QVERIFY(!box->isVisible());
        QVERIFY(!window.ResultBox(test, role, 1)); // the further elements come with the runs
    }

    void shouldOpenAsAFreshWindow()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        QCOMPARE(window.windowTitle(), QString("Integer versus Variant Tembrel"));
        QCOMPARE(WidthTwips(&window), 7605.f);
        QCOMPARE(HeightTwips(&window), 5550.f);
        const int framePixels = window.frameGeometry().width() - window.width();
        // The client width is 7605, and the frame comes on top at 15 twips a pixel, a factor that
        // holds at 96 DPI. A frame of 4 pixels gives 7665.
        QCOMPARE(OuterWidthTwips(&window), 7605.f + 15.f * framePixels);
        QVERIFY(!window.windowIcon().isNull());
        QVERIFY(window.RunAllButton()->isDefault());
        QCOMPARE(FocusName(), QString("cmdRunALL3"));
        QCOMPARE(window.runs.LngRuns, 0);
        QCOMPARE(window.runs.IntRuns, 0);
        QCOMPARE(window.runs.VarRuns, 0);
        QCOMPARE(window.findChildren<QLineEdit*>().size(), 9); // element 0 of each family, no more
    }

    // The icon: 32 x 32 in 2 colours, then 32, 16, 24, 48 and 256 pixels square in 16 colours.
    void shouldCarryTheIconImages()
    {
        QImageReader reader(":/icon/tembrel.ico");
        QCOMPARE(reader.imageCount(), 6);
        QList<QSize> sizes;
        QList<int> colours;
        for (int image = 0; image < reader.imageCount(); ++image) {
            QVERIFY(reader.jumpToImage(image));
            QImage picture = reader.read();
            QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
            sizes << picture.size();
            QSet<QRgb> distinct;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) != 0)
                        distinct << picture.pixel(x, y);
            colours << int(distinct.size());
        }
        QCOMPARE(sizes, (QList<QSize>{QSize(32, 32), QSize(32, 32), QSize(16, 16), QSize(24, 24), QSize(48, 48),
                                      QSize(256, 256)}));
        QVERIFY2(colours[0] <= 2, qPrintable(QString("colours used in 2: %1").arg(colours[0])));
        for (int image = 1; image < colours.size(); ++image)
            QVERIFY2(colours[image] > 2 && colours[image] <= 16,
                     qPrintable(QString("colours used in image %1: %2").arg(image).arg(colours[image])));
    }

    // Tab visits the buttons, then the boxes that are visible, in the table's order.
    void shouldTabInTableOrder_data()
    {
        QTest::addColumn<bool>("afterRunAll");
        QTest::addColumn<QStringList>("order");
        // The focus starts on cmdRunALL3, so the first Tab reaches cmdLong and cmdRunALL3 comes
        // last, when the round closes: five steps in a fresh window, fourteen once the nine boxes
        // of column 0 are visible.
        QStringList buttons{"cmdLong", "cmdShort", "cmdVariant", "cmdStop"};
        QTest::newRow("fresh window: hidden boxes passed over") << false << (buttons + QStringList{"cmdRunALL3"});
        const QStringList boxes{"txtVarStart", "txtVarStop", "txtVarElapse", "txtIntElapse", "txtIntStop",
                                "txtIntStart", "txtLngStart", "txtLngStop", "txtLngElapse"};
        QTest::newRow("after a run of each test") << true << (buttons + boxes + QStringList{"cmdRunALL3"});
    }

    void shouldTabInTableOrder()
    {
        QFETCH(bool, afterRunAll);
        QFETCH(QStringList, order);
        frmTembrel window;
        QVERIFY(Shown(window));
        if (afterRunAll) {
            RunTest(window.runs, TestKind::Lng, QuickWorkload);
            RunTest(window.runs, TestKind::Int, QuickWorkload);
            RunTest(window.runs, TestKind::Var, QuickWorkload);
            // Each run leaves the focus on cmdStop; without this the round would start there and
            // the order would be shifted.
            window.RunAllButton()->setFocus();
        }
        QStringList visited;
        for (int step = 0; step < order.size(); ++step) {
            // The focus widget is asked for anew at each step, because the Tab before has moved
            // it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << FocusName();
        }
        QCOMPARE(visited, order);
    }

    // What the probe workload sees of its own column while it runs, and what a run
    // leaves behind: Start shown with its time, Elapsed shown, Stop still hidden; then
    // Stop shown immediately followed by its text, and the elapsed seconds.
    void shouldShowAndWriteInRunOrder()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        QStringList log;
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse}) {
            QLineEdit* box = window.ResultBox(TestKind::Int, role, 0);
            // The times come from the real clock, so a text with a colon is logged as "(time)".
            // The boxes already hold their first texts when this is connected, so only changes
            // made by the run are logged.
            connect(box, &QLineEdit::textChanged, this, [&log, box](const QString& text) {
                log << box->objectName() + " text " + (text.contains(':') ? QString("(time)") : text);
            });
        }
        struct ShowWatcher : QObject {
            QStringList* log;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                // Logs the text as it is at the moment the box appears, which shows whether it was
                // set before or after. Five characters are enough to recognise "Start" or "Elaps";
                // of a time they keep the hour and the minute, which the expected list takes from
                // the box itself.
                if (event->type() == QEvent::Show)
                    *log << watched->objectName() + " shown with " + static_cast<QLineEdit*>(watched)->text().left(5);
                return false;
            }
        } watcher;
        watcher.log = &log;
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse})
            window.ResultBox(TestKind::Int, role, 0)->installEventFilter(&watcher);
        countNow = 1000;
        modTime::CountSource = ControlledCount;
        // The workload is a lambda without captures, so it reaches the local log through a static
        // pointer. The pointer is assigned in a statement of its own because a static's
        // initialiser runs only once.
        static QStringList* probeLog;
        probeLog = &log;
        RunTest(window.runs, TestKind::Int, [](const ProgressSink& progress, const PumpEvents& pump) {
            *probeLog << "workload";
            pump();
            progress("10");
            QTest::qSleep(ScreenUpdateIntervalMs); // so that the next pump brings the text to its box
            pump();
            // The controlled count goes from 1000 to 1250 while the workload runs, so the run must
            // report .250 seconds, however long the sleep above really took.
            countNow += 250;
        });
        // The order carries the meaning: Start gets its time before it appears, while Stop appears
        // with its old text and gets its time afterwards. Elapsed still shows its first text when
        // the workload begins.
        const QStringList expected{
            "txtIntStart text (time)",  "txtIntStart shown with " + window.ResultBox(TestKind::Int, BoxRole::Start, 0)->text().left(5),
            "txtIntElapse shown with Elaps", "workload", "txtIntElapse text 10",
            "txtIntStop shown with Stop", "txtIntStop text (time)", "txtIntElapse text .250 seconds",
        };
        QCOMPARE(log, expected);
        QCOMPARE(FocusName(), QString("cmdStop"));
        QCOMPARE(window.runs.IntRuns, 1);
    }

    // While a run pumps, its progress texts reach the box with the next update of the
    // screen, at most once an interval: a text overtaken before then never shows. The
    // run's last texts are in their boxes when it returns.
    void shouldBringProgressToTheBoxOncePerInterval()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        modTime::CountSource = ControlledCount;
        static QLineEdit* elapsed;
        static QStringList seen;
        elapsed = window.ResultBox(TestKind::Lng, BoxRole::Elapse, 0);
        // The list is static, so that the workload can reach it without a capture, and outlives
        // the test; it is emptied before use.
        seen.clear();
        // The first pump opens an interval, so "10" is still held when the second pump returns and
        // the box reads "Elapsed:". "20" replaces it and comes through after the sleep, at the
        // third pump. "30" falls into the next interval, so the fourth pump leaves "20" in place.
        RunTest(window.runs, TestKind::Lng, [](const ProgressSink& progress, const PumpEvents& pump) {
            pump();
            progress("10");
            pump();
            seen << elapsed->text();
            progress("20");
            QTest::qSleep(ScreenUpdateIntervalMs);
            pump();
            seen << elapsed->text();
            progress("30");
            pump();
            seen << elapsed->text();
        });
        QCOMPARE(seen, (QStringList{"Elapsed:", "20", "20"}));
        // The workload does not advance countNow, so start and end read the same count and the
        // duration is zero. The pending "30" has given way to it.
        QCOMPARE(elapsed->text(), QString(".000 seconds"));
    }

    // A new column looks like column 0: each box takes its element 0's style, font and size.
    void shouldGiveNewElementsTheLookOfElementZero()
    {
        frmTembrel window;
        window.PrepareColumn(TestKind::Var, 1);
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse}) {
            QLineEdit* first = window.ResultBox(TestKind::Var, role, 0);
            QLineEdit* added = window.ResultBox(TestKind::Var, role, 1);
            QVERIFY(added);
            QCOMPARE(added->style(), first->style());
            QCOMPARE(added->font(), first->font());
            QCOMPARE(added->size(), first->size());
            // This window is not shown, so isVisible() would be false for any box. isHidden()
            // tells whether the box itself would stay hidden once the window appears.
            QVERIFY(added->isHidden());
        }
    }

    void shouldRunTheTestOfEachAccessKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("finished");
        QTest::newRow("Alt+L") << int(Qt::Key_L) << QStringList{"Lng 0"};
        QTest::newRow("Alt+S") << int(Qt::Key_S) << QStringList{"Int 0"};
        QTest::newRow("Alt+V") << int(Qt::Key_V) << QStringList{"Var 0"};
        QTest::newRow("Alt+R") << int(Qt::Key_R) << QStringList{"Lng 0", "Int 0", "Var 0"};
    }

    void shouldRunTheTestOfEachAccessKey()
    {
        QFETCH(int, key);
        QFETCH(QStringList, finished);
        frmTembrel window;
        QVERIFY(Shown(window));
        FinishLog log;
        log.Watch(window);
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        // The log is read straight after the key event, with no event loop in between; a click put
        // off by a timer would leave it empty here.
        QCOMPARE(log.finished, finished); // at once, as a mouse click does
        QCOMPARE(FocusName(), QString("cmdStop"));
    }

    void shouldFillSixColumnsThenRefuse()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        QPushButton* cmdLong = window.TestButton(TestKind::Lng);
        for (int run = 0; run < 6; ++run) {
            QTest::mouseClick(cmdLong, Qt::LeftButton);
            QCOMPARE(window.runs.LngRuns, run + 1);
            // Columns are 1560 twips apart: run 0 is at 1440, run 1 at 3000, and run 5, the last
            // one, at 9240.
            QCOMPARE(LeftTwips(window.ResultBox(TestKind::Lng, BoxRole::Start, run)), 1440.f + 1560.f * run);
            QVERIFY(window.ResultBox(TestKind::Lng, BoxRole::Elapse, run)->text().endsWith(" seconds"));
            QCOMPARE(FocusName(), QString("cmdStop"));
        }
        QVERIFY(!window.ResultBox(TestKind::Lng, BoxRole::Start, 6));
        // Takes the name, text and visibility of every box, and the outer width, so that a refused
        // click is caught whatever it changes: a new box, a text, or a wider window.
        auto snapshot = [&] {
            QStringList state;
            for (QLineEdit* box : window.findChildren<QLineEdit*>())
                state << box->objectName() + box->text() + (box->isVisible() ? "+" : "-");
            return state << QString::number(OuterWidthTwips(&window));
        };
        const QStringList before = snapshot();
        // The sixth run left the focus on cmdStop, where a run puts it. Moved to cmdLong first, it
        // shows whether the refused click moved it again.
        cmdLong->setFocus();
        QTest::mouseClick(cmdLong, Qt::LeftButton);
        QCOMPARE(window.runs.LngRuns, 6);
        QCOMPARE(snapshot(), before);
        QCOMPARE(FocusName(), QString("cmdLong"));
    }

    void shouldRunAllThreeInOrder()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        FinishLog log;
        log.Watch(window);
        // The key is sent to the window itself, not to a button, and must start the same sequence
        // as a click on "Run ALL 3".
        QTest::keyClick(&window, Qt::Key_Return);
        QCOMPARE(log.finished, (QStringList{"Lng 0", "Int 0", "Var 0"}));
        QCOMPARE(window.runs.LngRuns, 1);
        QCOMPARE(window.runs.IntRuns, 1);
        QCOMPARE(window.runs.VarRuns, 1);
        QCOMPARE(FocusName(), QString("cmdStop"));
    }

    void shouldSkipATestThatHadItsSixRuns()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        for (int run = 0; run < 6; ++run)
            RunTest(window.runs, TestKind::Lng, QuickWorkload);
        // Attached after the six runs of preparation, so the log holds only what the click below
        // starts.
        FinishLog log;
        log.Watch(window);
        QTest::mouseClick(window.RunAllButton(), Qt::LeftButton);
        QCOMPARE(log.finished, (QStringList{"Int 0", "Var 0"}));
        QCOMPARE(window.runs.LngRuns, 6);
    }

    // With every test at its six runs, "Run ALL 3" does nothing at all, not even move
    // the focus to "End".
    void shouldDoNothingWhenEveryTestHadItsRuns()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        for (TestKind test : {TestKind::Lng, TestKind::Int, TestKind::Var})
            for (int run = 0; run < 6; ++run)
                RunTest(window.runs, test, QuickWorkload);
        FinishLog log;
        log.Watch(window);
        // The focus is put on a button that is neither "Run ALL 3" nor "End", so that a move to
        // either would show.
        window.TestButton(TestKind::Int)->setFocus();
        // click() leaves the focus alone, whereas a mouse press on the button could take it there
        // and spoil the check.
        window.RunAllButton()->click();
        QCOMPARE(log.finished, QStringList{});
        QCOMPARE(FocusName(), QString("cmdShort"));
        // Three tests with three boxes in each of six columns make 54.
        QCOMPARE(window.findChildren<QLineEdit*>().size(), 54);
    }

    // A second "Run ALL 3", waiting in the queue, is delivered by the first Long run's
    // pump: its three runs go in nested, then the interrupted sequence finishes.
    void shouldNestRunAllInsideARunningTest()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        QPushButton* cmdRunALL3 = window.RunAllButton();
        // Both clicks are in the queue before an event loop runs. The first starts the sequence,
        // and the second is still waiting when that sequence first pumps.
        QueueClick(cmdRunALL3);
        QueueClick(cmdRunALL3);
        FinishLog log;
        log.Watch(window);
        // Turns the event loop until six runs have finished. These are full workloads, hence the
        // generous limit of 60 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 6, 60000);
        // The first Long run holds column 0 when its pump delivers the second click, so the nested
        // Long run takes column 1. Nested Int and Var find column 0 free. Only then does the outer
        // Long run finish, and the outer Int and Var take column 1.
        QCOMPARE(log.finished, (QStringList{"Lng 1", "Int 0", "Var 0", "Lng 0", "Int 1", "Var 1"}));
        QCOMPARE(window.runs.LngRuns, 2);
        QCOMPARE(window.runs.IntRuns, 2);
        QCOMPARE(window.runs.VarRuns, 2);
    }

    // With a controlled count: an outer run of 1110 ms interrupted by a nested run of
    // 1000 ms reports its own 1110 ms.
    void shouldReportEachRunsOwnDuration()
    {
        frmTembrel window;
        modTime::CountSource = ControlledCount;
        countNow = 50000;
        static frmTembrel* nestedWindow;
        nestedWindow = &window;
        // The outer run starts at 50000 and adds 100; the nested one goes from 50100 to 51100, its
        // own 1000 ms; 10 more bring the outer run to 51110, so 1110 ms. A start time shared
        // between runs would leave the outer one with 10 ms or so.
        RunTest(window.runs, TestKind::Lng, [](const ProgressSink&, const PumpEvents&) {
            countNow += 100;
            RunTest(nestedWindow->runs, TestKind::Lng, [](const ProgressSink&, const PumpEvents&) { countNow += 1000; });
            countNow += 10;
        });
        QCOMPARE(window.ResultBox(TestKind::Lng, BoxRole::Elapse, 1)->text(), QString("1.000 seconds"));
        QCOMPARE(window.ResultBox(TestKind::Lng, BoxRole::Elapse, 0)->text(), QString("1.110 seconds"));
        // The outer run ends last, so its figure is the one that remains on the button.
        QCOMPARE(window.EndButton()->accessibleDescription(), QString("Long Integer, run 1: 1.110 seconds"));
    }

    // A run's microseconds in the copy are the same interval as its seconds in the box, over
    // runs of a second and far longer: the box's figure from the controlled count, the copy's
    // from the monotonic clock, the run's mark set back on each by the row's interval, in
    // whole milliseconds and in microseconds, as the two clocks read it. The copy's figure
    // is that interval, plus at most what passed meanwhile on the test's own reading of the
    // monotonic clock.
    void shouldCopyTheMicrosecondsOfTheSecondsShown_data()
    {
        QTest::addColumn<quint32>("milliseconds");
        QTest::addColumn<qint64>("microseconds");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("1 s") << 1000u << Q_INT64_C(1000456) << "1.000 seconds";
        QTest::newRow("65.536 s, past 16 bits of milliseconds") << 65536u << Q_INT64_C(65536789) << "65.536 seconds";
        QTest::newRow("2200 s, past 2^31 microseconds") << 2200000u << Q_INT64_C(2200000123) << "2200.000 seconds";
        QTest::newRow("4400 s, past 2^32 microseconds") << 4400000u << Q_INT64_C(4400000456) << "4400.000 seconds";
    }

    void shouldCopyTheMicrosecondsOfTheSecondsShown()
    {
        QFETCH(quint32, milliseconds);
        QFETCH(qint64, microseconds);
        QFETCH(QString, elapsed);
        frmTembrel window;
        QVERIFY(Shown(window));
        modTime::CountSource = ControlledCount;
        countNow = 5000000;
        auto monotonicMicroseconds = [] { // the C++ library's reading of the same clock
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse})
            window.runs.ShowBox(TestKind::Lng, role, 0);
        const std::int64_t before = monotonicMicroseconds();
        ShowStopAndElapsed(window.runs, TestKind::Lng, 0,
                           {static_cast<std::int32_t>(countNow - milliseconds), before - microseconds});
        const std::int64_t passed = monotonicMicroseconds() - before;
        window.RunAllButton()->setFocus();
        QTest::keyClick(window.RunAllButton(), Qt::Key_C, Qt::ControlModifier);
        // The header, the runs and the summary, each block's lines after its heading.
        const QStringList blocks = QApplication::clipboard()->text().split("\n\n");
        QCOMPARE(blocks.size(), 3);
        const QStringList run = blocks[1].split('\n').value(1).split('\t');
        QCOMPARE(run.size(), 7);
        QCOMPARE(run[4], elapsed);
        const qint64 copied = run[5].toLongLong();
        QVERIFY2(copied >= microseconds && copied <= microseconds + passed,
                 qPrintable(QString("%1 µs copied, %2 to %3 expected").arg(copied).arg(microseconds).arg(microseconds + passed)));
        QCOMPARE(blocks[2].split('\n').value(1), QString("Long Integer\t1\t%1\t%1\t%1\t1.00").arg(run[5]));
    }

    // The outer width decides alone: a window whose outer width is set to 7605 + F
    // stands for a window with a frame of F.
    void shouldWidenAtColumn_data()
    {
        // The rows follow one rule: a column adds 1560 when 1440 + 1560 × (column + 1) is greater
        // than the present outer width. From 7605, column 2 tests 6120 and leaves it, column 3
        // tests 7680 and gives 9165, column 4 tests 9240 and gives 10725.
        QTest::addColumn<float>("outerWidth");
        QTest::addColumn<QList<float>>("widthAfterColumn"); // after columns 1 to 5
        QTest::newRow("no frame") << 7605.f << QList<float>{7605, 7605, 9165, 10725, 12285};
        QTest::newRow("frame of 60") << 7665.f << QList<float>{7665, 7665, 9225, 10785, 12345};
        // These three rows lie one twip apart around 7680, the value tested at column 3: 7679 is
        // widened there, 7680 and 7681 are not. It works only because OuterWidthTwips gives back
        // the twips that were set, not the nearest whole pixel.
        QTest::newRow("frame of 74: test value one above the width") << 7679.f << QList<float>{7679, 7679, 9239, 10799, 12359};
        QTest::newRow("frame of 75: test value equal to the width") << 7680.f << QList<float>{7680, 7680, 7680, 9240, 10800};
        QTest::newRow("frame of 76: test value one below the width") << 7681.f << QList<float>{7681, 7681, 7681, 9241, 10801};
        QTest::newRow("frame of 120") << 7725.f << QList<float>{7725, 7725, 7725, 9285, 10845};
        QTest::newRow("frame of 1620") << 9225.f << QList<float>{9225, 9225, 9225, 10785, 12345};
        QTest::newRow("frame of 1635") << 9240.f << QList<float>{9240, 9240, 9240, 9240, 10800};
        // From 3000 each column finds the window too narrow and adds a single 1560. The width is
        // not brought up in one go to what the column would need.
        QTest::newRow("narrowed by the user: one step at most") << 3000.f << QList<float>{4560, 6120, 7680, 9240, 10800};
        QTest::newRow("widened by the user past every column") << 12000.f << QList<float>{12000, 12000, 12000, 12000, 12000};
    }

    void shouldWidenAtColumn()
    {
        QFETCH(float, outerWidth);
        QFETCH(QList<float>, widthAfterColumn);
        frmTembrel window;
        QVERIFY(Shown(window));
        // Replaces whatever outer width the platform's own frame gave, so the rows mean the same
        // with any frame.
        SetOuterWidthTwips(&window, outerWidth);
        QList<float> widths;
        for (std::int16_t column = 1; column <= 5; ++column) {
            window.PrepareColumn(TestKind::Var, column);
            widths << OuterWidthTwips(&window);
        }
        QCOMPARE(widths, widthAfterColumn);
    }

    // The widened window is on the screen before the run is timed: painted to its new width,
    // 1560 twips (104 pixels at 96 DPI) wider, before the preparation returns.
    void shouldPaintTheWidenedWindowBeforeReturning()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        // The 104 pixels below are right only at 96 DPI, so another resolution fails here, with a
        // clear cause.
        QCOMPARE(window.logicalDpiX(), 96);
        // At 7725 columns 1 to 3 fit without widening, as their test values go up to 7680. Column
        // 4 tests 9240 and is the first to widen the window.
        SetOuterWidthTwips(&window, 7725);
        for (std::int16_t column = 1; column <= 3; ++column)
            window.PrepareColumn(TestKind::Var, column);
        QTRY_COMPARE(OuterWidthTwips(&window), 7725.f); // nothing left to paint from before
        // Lets paint events that are still due go by before the watch starts, so that what it
        // records belongs to the next column.
        QTest::qWait(50);
        const int widthBefore = window.width();
        PaintWatch watch(&window);
        window.PrepareColumn(TestKind::Var, 4);
        QCOMPARE(window.width() - widthBefore, 104);
        // No events are processed between the preparation and this line, so the painting has to
        // have happened inside PrepareColumn. A repaint left in the queue would leave paintedTo at
        // 0.
        QCOMPARE(watch.paintedTo, window.width());
    }

    void shouldPlaceANewColumnHidden()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        // Indexed by column; element 0 is the place of the boxes laid out with the window.
        const float lefts[] = {1440, 3000, 4560, 6120, 7680, 9240};
        for (std::int16_t column = 1; column <= 5; ++column) {
            window.PrepareColumn(TestKind::Int, column);
            for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse}) {
                QLineEdit* first = window.ResultBox(TestKind::Int, role, 0);
                QLineEdit* box = window.ResultBox(TestKind::Int, role, column);
                QVERIFY(box);
                QVERIFY(!box->isVisible());
                QCOMPARE(LeftTwips(box), lefts[column]);
                QCOMPARE(TopTwips(box), TopTwips(first));
                QCOMPARE(WidthTwips(box), 1300.f);
                QCOMPARE(HeightTwips(box), 285.f);
            }
        }
        // Placing the new columns has not moved the boxes of column 0, and the other tests have
        // not been given any.
        QCOMPARE(LeftTwips(window.ResultBox(TestKind::Int, BoxRole::Start, 0)), 1440.f);
        QVERIFY(!window.ResultBox(TestKind::Lng, BoxRole::Start, 1));
    }

    // The tests share one width: only the first test to reach a column widens for it.
    void shouldShareOneWidthAcrossTests()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        SetOuterWidthTwips(&window, 7725);
        for (std::int16_t column = 1; column <= 5; ++column)
            for (TestKind test : {TestKind::Lng, TestKind::Int, TestKind::Var})
                window.PrepareColumn(test, column);
        // Columns 4 and 5 widen the window by 1560 each, once and not once for each test. From
        // 7725 that makes 10845.
        QCOMPARE(OuterWidthTwips(&window), 7725.f + 3120.f);
    }

    // Every text a run can produce shows whole in its box: the box shows the same with its
    // cursor at either end, as it does when nothing is scrolled out of sight.
    void shouldShowEveryTextWhole_data()
    {
        QTest::addColumn<QByteArray>("locale");
        for (const char* locale : {"C", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", "ar_EG.UTF-8"})
            QTest::newRow(locale) << QByteArray(locale);
    }

    void shouldShowEveryTextWhole()
    {
        QFETCH(QByteArray, locale);
        // setlocale returns null for a locale that is not installed. The row then fails instead of
        // passing with the texts of the "C" locale.
        if (!std::setlocale(LC_ALL, locale.constData()))
            QFAIL(qPrintable("locale " + locale + " is not available (LOCPATH=" + qgetenv("LOCPATH") + ")"));
        // The texts are made while the row's locale is in force. A time is a fraction of a day of
        // 86400 seconds: 23:59:58 is 86398 / 86400, and 0.0 is midnight.
        const std::string texts[] = {
            ElapsedText(1.349f), ElapsedText(2.052f), ElapsedText(88.888f), ElapsedText(99.999f),
            DateText({(23 * 3600 + 59 * 60 + 58) / 86400.0, {}}), DateText({(12 * 3600 + 58 * 60 + 58) / 86400.0, {}}),
            DateText({(8 * 3600 + 48 * 60 + 38) / 86400.0, {}}), DateText({0.0, {}}), "200",
        };
        frmTembrel window;
        // Only the texts are to depend on the row's locale; the window is made and shown under
        // "C", as in the other tests.
        std::setlocale(LC_ALL, "C");
        QVERIFY(Shown(window));
        window.PrepareColumn(TestKind::Var, 1);
        QStringList cut;
        for (TestKind test : {TestKind::Lng, TestKind::Int, TestKind::Var})
            for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse})
                for (std::int16_t column : {0, 1}) {
                    QLineEdit* box = window.ResultBox(test, role, column);
                    // Column 1 was prepared for the Variants only, so the other two tests have no
                    // box there.
                    if (!box)
                        continue;
                    window.runs.ShowBox(test, role, column);
                    for (const std::string& text : texts) {
                        window.runs.SetBoxText(test, role, column, text);
                        box->home(false);
                        const QImage fromTheStart = box->grab().toImage();
                        // With the cursor at the end, a line edit scrolls until the end is in
                        // sight. A text that fits does not scroll, so both pictures are the same;
                        // one that is cut differs.
                        box->end(false);
                        if (box->grab().toImage() != fromTheStart)
                            cut << box->objectName() + " " + QString::number(column) + ": " + box->text();
                    }
                }
        // The cut texts are gathered first and reported together, each with its box and column,
        // instead of stopping at the first.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // A text too wide for its box still shows its beginning.
    void shouldShowTheBeginningOfATextTooWide()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        window.runs.ShowBox(TestKind::Lng, BoxRole::Elapse, 0);
        window.runs.SetBoxText(TestKind::Lng, BoxRole::Elapse, 0, "123456789012345678901234567890 seconds");
        QLineEdit* box = window.ResultBox(TestKind::Lng, BoxRole::Elapse, 0);
        // Setting a text in a line edit normally leaves the cursor behind the last character,
        // which would scroll the beginning of a long text out of sight.
        QCOMPARE(box->cursorPosition(), 0);
        const QImage shown = box->grab().toImage();
        box->home(false);
        QCOMPARE(box->grab().toImage(), shown);
    }

    // The captions keep clear of their buttons' edges by the platform's margins.
    void shouldFitEachCaptionInsideItsButton_data()
    {
        QTest::addColumn<Control>("control");
        QTest::newRow("Run ALL 3") << Control::RunAll;
        QTest::newRow("Long Integer") << Control::Long;
        QTest::newRow("Short Integer") << Control::Short;
        QTest::newRow("Variants") << Control::Variant;
        QTest::newRow("End") << Control::End;
    }

    void shouldFitEachCaptionInsideItsButton()
    {
        QFETCH(Control, control);
        frmTembrel window;
        QVERIFY(Shown(window));
        auto* button = qobject_cast<QPushButton*>(ControlOf(window, control));
        QVERIFY(button);
        // The margin and the frame take up room on both sides of the caption, hence twice the sum.
        const int margins = 2 * (button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                                 + button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        // The ampersand marks the access key and is not drawn, so it must not count in the width.
        const QString caption = button->text().remove('&');
        const int captionWidth = button->fontMetrics().horizontalAdvance(caption);
        QVERIFY2(captionWidth + margins <= button->width(),
                 qPrintable(QString("%1 px of caption and %2 px of margins in %3 px").arg(captionWidth).arg(margins).arg(button->width())));
        // Keeps the caption from fitting merely because the font has become too small to read.
        QVERIFY2(button->fontInfo().pixelSize() >= 8, qPrintable(QString("font of %1 px").arg(button->fontInfo().pixelSize())));
    }

    // A new column starts with no text of its own: no stale result of column 0 shows.
    void shouldStartANewColumnEmpty()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        // The run leaves a real result in column 0. Without one, a new box that copied the text of
        // element 0 could not be told from one that copied a harmless label.
        RunTest(window.runs, TestKind::Int, QuickWorkload);
        QVERIFY(window.ResultBox(TestKind::Int, BoxRole::Elapse, 0)->text().endsWith(" seconds"));
        window.PrepareColumn(TestKind::Int, 1);
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse})
            QCOMPARE(window.ResultBox(TestKind::Int, role, 1)->text(), QString());
    }

    // Result boxes take no typing, yet a user can still select and copy them.
    void shouldKeepResultsReadOnlyButCopyable()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        RunTest(window.runs, TestKind::Lng, QuickWorkload);
        window.PrepareColumn(TestKind::Lng, 1);
        window.runs.ShowBox(TestKind::Lng, BoxRole::Elapse, 1);
        window.runs.SetBoxText(TestKind::Lng, BoxRole::Elapse, 1, "10");
        // Column 0 was filled by a run and column 1 by direct calls, so boxes laid out with the
        // window and boxes added later are both covered.
        for (int column : {0, 1}) {
            QLineEdit* box = window.ResultBox(TestKind::Lng, BoxRole::Elapse, column);
            const QString result = box->text();
            box->setFocus();
            QTest::keyClicks(box, " HACKED");
            QTest::keyClick(box, Qt::Key_Backspace);
            // In the second round the clipboard holds the result of column 0, copied at the end of
            // the first, so a paste that got through would change the text.
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(box->text(), result);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), result);
            // The box takes the focus by Tab and by click; without that, a user could not select
            // its text to copy it.
            QCOMPARE(box->focusPolicy(), Qt::StrongFocus);
        }
    }

    // What a screen reader says of a box: its test, its run and its role; a sighted user
    // reads the same in its tooltip, and the reader does not say it twice.
    void shouldNameEveryBoxForAScreenReader_data()
    {
        // The index counts from 0 and the spoken run from 1: index 3 is "run 4".
        QTest::addColumn<TestKind>("test");
        QTest::addColumn<BoxRole>("role");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("first Long start") << TestKind::Lng << BoxRole::Start << 0 << "Long Integer, run 1, Start";
        QTest::newRow("second Long elapsed") << TestKind::Lng << BoxRole::Elapse << 1 << "Long Integer, run 2, Elapsed";
        QTest::newRow("fourth Short stop") << TestKind::Int << BoxRole::Stop << 3 << "Short Integer, run 4, Stop";
        QTest::newRow("first Short elapsed") << TestKind::Int << BoxRole::Elapse << 0 << "Short Integer, run 1, Elapsed";
        QTest::newRow("sixth Variants start") << TestKind::Var << BoxRole::Start << 5 << "Variants, run 6, Start";
        QTest::newRow("first Variants stop") << TestKind::Var << BoxRole::Stop << 0 << "Variants, run 1, Stop";
    }

    void shouldNameEveryBoxForAScreenReader()
    {
        QFETCH(TestKind, test);
        QFETCH(BoxRole, role);
        QFETCH(int, index);
        QFETCH(QString, name);
        frmTembrel window;
        QVERIFY(Shown(window));
        // Prepares every column for every test, so that any row finds its box and all names can be
        // compared with each other. The loop's own variable hides the row's test until the loop
        // ends.
        for (std::int16_t column = 1; column <= 5; ++column)
            for (TestKind test : {TestKind::Lng, TestKind::Int, TestKind::Var})
                window.PrepareColumn(test, column);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window.ResultBox(test, role, index));
        QVERIFY(box);
        QCOMPARE(box->text(QAccessible::Name), name);
        QCOMPARE(window.ResultBox(test, role, index)->toolTip(), name);
        // Qt's widget interface offers the tooltip as the description when no other is set. Here
        // that would repeat the name, so the description has to be empty.
        QCOMPARE(box->text(QAccessible::Description), QString());
        QSet<QString> names;
        for (QLineEdit* each : window.findChildren<QLineEdit*>())
            names << QAccessible::queryAccessibleInterface(each)->text(QAccessible::Name);
        // A set drops duplicates, so 54 names mean that no two boxes are called the same.
        QCOMPARE(names.size(), 54);
    }

    // To assistive technologies a result box, of column 0 or added later, is text to read,
    // select and copy, never to write: read-only, not editable, and no EditableText.
    void shouldOfferResultsForReadingOnly_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("column 0, laid out with the window") << 0;
        QTest::newRow("column 1, added by a run") << 1;
    }

    void shouldOfferResultsForReadingOnly()
    {
        QFETCH(int, column);
        frmTembrel window;
        QVERIFY(Shown(window));
        if (column > 0)
            window.PrepareColumn(TestKind::Var, std::int16_t(column));
        window.runs.ShowBox(TestKind::Var, BoxRole::Elapse, std::int16_t(column));
        window.runs.SetBoxText(TestKind::Var, BoxRole::Elapse, std::int16_t(column), ".250 seconds");
        QLineEdit* box = window.ResultBox(TestKind::Var, BoxRole::Elapse, column);
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(box);
        QVERIFY(reader);
        QVERIFY(reader->state().readOnly);
        QVERIFY(!reader->state().editable);
        QVERIFY(!reader->editableTextInterface());
        QAccessibleTextInterface* text = reader->textInterface();
        QVERIFY(text);
        // An attempt to write through the accessibility interface: both the box and the value read
        // back must be unchanged.
        reader->setText(QAccessible::Value, "HACKED");
        QCOMPARE(box->text(), QString(".250 seconds"));
        QCOMPARE(reader->text(QAccessible::Value), QString(".250 seconds"));
        // ".250 seconds" has 12 characters, so offsets run from 0 to 11 and the end of a range is
        // 12.
        QCOMPARE(text->characterCount(), 12);
        QCOMPARE(text->text(0, 12), QString(".250 seconds"));
        int start = -1, end = -1;
        box->selectAll(); // as Tab does when it enters the box
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(0, 12));
        text->attributes(5, &start, &end); // one run: a screen reader reads the text whole
        QCOMPARE(std::pair(start, end), std::pair(0, 12));
        // The end offset is exclusive: 1 to 4 takes the characters at 1, 2 and 3, the digits
        // behind the point.
        text->setSelection(0, 1, 4);
        QCOMPARE(box->selectedText(), QString("250"));
        text->setCursorPosition(5);
        QCOMPARE(box->cursorPosition(), 5);
        // The first character, one in the middle and the last.
        for (int offset : {0, 5, 11}) {
            const QRect character = text->characterRect(offset);
            QVERIFY2(character.width() > 0, qPrintable(QString("offset %1").arg(offset)));
            // The point is taken a quarter of the width left of the centre, well inside the left
            // half. Positions in a line edit lie between characters, and a point in the right half
            // may count for the next one.
            QCOMPARE(text->offsetAtPoint(character.center() - QPoint(character.width() / 4, 0)), offset);
        }
    }

    // When a run ends and the focus lands on "&End", a screen reader hears the run's figure
    // with it; a run interrupted by another reports its own.
    void shouldDescribeTheRunThatEndedOnEnd_data()
    {
        QTest::addColumn<TestKind>("test");
        QTest::addColumn<int>("runsBefore");
        QTest::addColumn<QString>("description");
        QTest::newRow("first Long Integer run") << TestKind::Lng << 0 << "Long Integer, run 1: .250 seconds";
        QTest::newRow("third Variants run") << TestKind::Var << 2 << "Variants, run 3: .250 seconds";
        QTest::newRow("sixth Short Integer run") << TestKind::Int << 5 << "Short Integer, run 6: .250 seconds";
    }

    void shouldDescribeTheRunThatEndedOnEnd()
    {
        QFETCH(TestKind, test);
        QFETCH(int, runsBefore);
        QFETCH(QString, description);
        frmTembrel window;
        QVERIFY(Shown(window));
        for (int run = 0; run < runsBefore; ++run)
            RunTest(window.runs, test, QuickWorkload);
        // Set after the earlier runs, so that those use the real count and only the last run,
        // which adds 250, is controlled.
        modTime::CountSource = ControlledCount;
        countNow = 1000;
        RunTest(window.runs, test, [](const ProgressSink& progress, const PumpEvents& pump) {
            pump();
            progress("10");
            countNow += 250;
        });
        QCOMPARE(FocusName(), QString("cmdStop"));
        QAccessibleInterface* end = QAccessible::queryAccessibleInterface(window.EndButton());
        // The name is the caption without its ampersand; the run's figure belongs in the
        // description and leaves the name as it was.
        QCOMPARE(end->text(QAccessible::Name), QString("End"));
        QCOMPARE(end->text(QAccessible::Description), description);
    }

    // Ctrl+C on any button copies every result shown, after the program and the machine they
    // come from: the runs band by band from the top and run by run, tab-separated, with
    // their microseconds (a run still under way has no Stop and no duration yet, and its
    // progress text is no figure), then each test's summary. In a box it copies the box's selection.
    void shouldCopyTheResults_data()
    {
        QTest::addColumn<Control>("focus");
        QTest::addColumn<bool>("withResults");
        QTest::addColumn<QString>("copied"); // after the header block
        const QString all = "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\n"
                            "Variants\t1\t09:49:21\t09:49:22\t1.016 seconds\t1016123\t\n"
                            "Short Integer\t1\t09:49:23\t\tunder way\t\t\n"
                            "Long Integer\t1\t09:49:19\t09:49:19\t.007 seconds\t7012\t\n"
                            "Long Integer\t2\t09:49:20\t09:49:20\t.004 seconds\t4321\t\n"
                            "\n"
                            "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n"
                            "Variants\t1\t1016123\t1016123\t1016123\t179.31\n"
                            "Short Integer\t0\t\t\t\t\n"
                            "Long Integer\t2\t4321\t5667\t7012\t1.00\n"
                            "Left out of the figures of Short Integer: 1 run still under way; none is left to give "
                            "figures.\n"
                            "The machine was busy: the runs of Long Integer spread by more than 1.3 times from the "
                            "fastest to the slowest, and so do their figures.\n";
        QTest::newRow("cmdRunALL3") << Control::RunAll << true << all;
        QTest::newRow("cmdLong") << Control::Long << true << all;
        QTest::newRow("cmdShort") << Control::Short << true << all;
        QTest::newRow("cmdVariant") << Control::Variant << true << all;
        QTest::newRow("cmdStop") << Control::End << true << all;
        QTest::newRow("fresh window: the headers alone")
            << Control::End << false
            << "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\n\n"
               "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n";
        QTest::newRow("in a box: its selection") << Control::LongElapsed << true << ".004 seconds";
    }

    void shouldCopyTheResults()
    {
        QFETCH(Control, focus);
        QFETCH(bool, withResults);
        QFETCH(QString, copied);
        frmTembrel window;
        QVERIFY(Shown(window));
        if (withResults) {
            // The table below goes in an order of its own, Long before Variants, so the copied
            // order has to come from the program and not from the order of the calls.
            struct ShownText {
                TestKind test;
                std::int16_t column;
                BoxRole role;
                const char* text;
            };
            const ShownText shown[] = {
                {TestKind::Lng, 0, BoxRole::Start, "09:49:19"}, {TestKind::Lng, 0, BoxRole::Stop, "09:49:19"},
                {TestKind::Lng, 0, BoxRole::Elapse, ".007 seconds"}, {TestKind::Lng, 1, BoxRole::Start, "09:49:20"},
                {TestKind::Lng, 1, BoxRole::Stop, "09:49:20"}, {TestKind::Lng, 1, BoxRole::Elapse, ".004 seconds"},
                {TestKind::Var, 0, BoxRole::Start, "09:49:21"}, {TestKind::Var, 0, BoxRole::Stop, "09:49:22"},
                {TestKind::Var, 0, BoxRole::Elapse, "1.016 seconds"}, {TestKind::Int, 0, BoxRole::Start, "09:49:23"},
                {TestKind::Int, 0, BoxRole::Elapse, "20"},
            };
            window.PrepareColumn(TestKind::Lng, 1);
            window.PrepareColumn(TestKind::Int, 1); // prepared, never shown: no line of its own
            for (const ShownText& box : shown) {
                window.runs.SetBoxText(box.test, box.role, box.column, box.text);
                window.runs.ShowBox(box.test, box.role, box.column);
            }
            // Durations are kept apart from the boxes' texts: .007 seconds is rounded for display,
            // while the copy gives 7012 microseconds. Short gets none and stands for a run still
            // under way.
            window.runs.KeepDuration(TestKind::Lng, 0, 7012);
            window.runs.KeepDuration(TestKind::Lng, 1, 4321);
            window.runs.KeepDuration(TestKind::Var, 0, 1016123);
        }
        // The clipboard outlives a row. A known text in it makes a copy that did nothing fail,
        // where the last row's results might have matched.
        QApplication::clipboard()->setText("before");
        QWidget* control = ControlOf(window, focus, 1);
        control->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(control))
            box->selectAll();
        QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
        QString text = QApplication::clipboard()->text();
        // A box copies plain text with no header block in front, so only the copies made on
        // buttons are cut.
        if (!qobject_cast<QLineEdit*>(control))
            text = AfterTheHeader(text);
        QCOMPARE(text, copied);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // Each test's summary from its runs' microseconds: the median of an even number of runs
    // is the mean of the middle two, rounded; the warning comes only for a spread of more
    // than 1.3.
    void shouldSummariseEachTestsRuns_data()
    {
        QTest::addColumn<QList<qint64>>("longRuns");
        QTest::addColumn<QList<qint64>>("variantRuns");
        QTest::addColumn<QString>("summary");
        const QString header = "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n";
        QTest::newRow("spread of 1.29: no warning")
            << QList<qint64>{2000, 2580} << QList<qint64>{20000, 25800, 22000}
            << header + "Variants\t3\t20000\t22000\t25800\t9.61\n"
                        "Long Integer\t2\t2000\t2290\t2580\t1.00\n";
        QTest::newRow("spread of 1.31: the machine was busy")
            << QList<qint64>{2000, 2620} << QList<qint64>{20000}
            << header + "Variants\t1\t20000\t20000\t20000\t8.66\n"
                        "Long Integer\t2\t2000\t2310\t2620\t1.00\n"
                        "The machine was busy: the runs of Long Integer spread by more than 1.3 times from the "
                        "fastest to the slowest, and so do their figures.\n";
        // At the limit itself: the warning is for a spread of more than 1.3, and a single
        // microsecond either side of it, in runs of a second, decides.
        QTest::newRow("spread of exactly 1.3: no warning")
            << QList<qint64>{1000000, 1300000} << QList<qint64>{20000000}
            << header + "Variants\t1\t20000000\t20000000\t20000000\t17.39\n"
                        "Long Integer\t2\t1000000\t1150000\t1300000\t1.00\n";
        QTest::newRow("1 µs short of 1.3: no warning")
            << QList<qint64>{1000000, 1299999} << QList<qint64>{20000000}
            << header + "Variants\t1\t20000000\t20000000\t20000000\t17.39\n"
                        "Long Integer\t2\t1000000\t1150000\t1299999\t1.00\n";
        QTest::newRow("1 µs past 1.3: the machine was busy")
            << QList<qint64>{1000000, 1300001} << QList<qint64>{20000000}
            << header + "Variants\t1\t20000000\t20000000\t20000000\t17.39\n"
                        "Long Integer\t2\t1000000\t1150001\t1300001\t1.00\n"
                        "The machine was busy: the runs of Long Integer spread by more than 1.3 times from the "
                        "fastest to the slowest, and so do their figures.\n";
        QTest::newRow("both spread: one warning for both")
            << QList<qint64>{2000, 2620} << QList<qint64>{20000, 26400}
            << header + "Variants\t2\t20000\t23200\t26400\t10.04\n"
                        "Long Integer\t2\t2000\t2310\t2620\t1.00\n"
                        "The machine was busy: the runs of Variants, Long Integer spread by more than 1.3 times "
                        "from the fastest to the slowest, and so do their figures.\n";
        QTest::newRow("no Long Integer run: no multiple")
            << QList<qint64>{} << QList<qint64>{31000, 30000}
            << header + "Variants\t2\t30000\t30500\t31000\t\n";
    }

    void shouldSummariseEachTestsRuns()
    {
        QFETCH(QList<qint64>, longRuns);
        QFETCH(QList<qint64>, variantRuns);
        QFETCH(QString, summary);
        frmTembrel window;
        QVERIFY(Shown(window));
        const std::pair<TestKind, QList<qint64>> tests[] = {{TestKind::Lng, longRuns}, {TestKind::Var, variantRuns}};
        for (const auto& [test, runs] : tests)
            for (std::int16_t column = 0; column < runs.size(); ++column) {
                // Column 0 is laid out with the window; only the further ones have to be prepared.
                if (column > 0)
                    window.PrepareColumn(test, column);
                // A column that is prepared but not shown has no line in the copy, so the boxes
                // are shown before the summary is asked for.
                for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse})
                    window.runs.ShowBox(test, role, column);
                window.runs.KeepDuration(test, column, runs[column]);
            }
        window.RunAllButton()->setFocus();
        QTest::keyClick(window.RunAllButton(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        // The last blank line stands before the summary. The warning follows its table without
        // one, so it is part of what is compared.
        QCOMPARE(copied.mid(copied.lastIndexOf("\n\n") + 2), summary);
    }

    // A run started inside another interrupts it: its time falls inside the other's figure.
    // The copy marks the interrupted run and keeps its figure as its box shows it; a run
    // under way is copied as such. The summary leaves both out and says how many, and its
    // multiples and its warning come from the other runs alone. Each row runs `earlier`,
    // then `outer` with `nested` started inside it, with a controlled count and the
    // microseconds given, and copies at each moment; `copied` is the copy at `moment`.
    void shouldLeaveInterruptedRunsOutOfTheSummary_data()
    {
        QTest::addColumn<QList<PlannedRun>>("earlier");
        QTest::addColumn<PlannedRun>("outer");
        QTest::addColumn<PlannedRun>("nested");
        QTest::addColumn<CopyMoment>("moment");
        QTest::addColumn<QString>("copied"); // after the header block
        const QList<PlannedRun> earlier{{TestKind::Lng, 2, 2100}, {TestKind::Var, 21, 21000}};
        const PlannedRun outer{TestKind::Var, 38, 40000};
        const PlannedRun nested{TestKind::Lng, 2, 1900};
        const QString runsHeader = "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\n";
        const QString summaryHeader = "\nTest\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n";
        QTest::newRow("in the outer run, before the nested one: under way")
            << earlier << outer << nested << CopyMoment::InOuterBeforeNested
            << runsHeader + "Variants\t1\t(time)\t(time)\t.021 seconds\t21000\t\n"
                            "Variants\t2\t(time)\t\tunder way\t\t\n"
                            "Long Integer\t1\t(time)\t(time)\t.002 seconds\t2100\t\n"
                   + summaryHeader
                   + "Variants\t1\t21000\t21000\t21000\t10.00\n"
                     "Long Integer\t1\t2100\t2100\t2100\t1.00\n"
                     "Left out of the figures of Variants: 1 run still under way.\n";
        QTest::newRow("in the nested run: both under way, the outer one interrupted")
            << earlier << outer << nested << CopyMoment::InNested
            << runsHeader + "Variants\t1\t(time)\t(time)\t.021 seconds\t21000\t\n"
                            "Variants\t2\t(time)\t\tunder way\t\tinterrupted by a run started during it\n"
                            "Long Integer\t1\t(time)\t(time)\t.002 seconds\t2100\t\n"
                            "Long Integer\t2\t(time)\t\tunder way\t\t\n"
                   + summaryHeader
                   + "Variants\t1\t21000\t21000\t21000\t10.00\n"
                     "Long Integer\t1\t2100\t2100\t2100\t1.00\n"
                     "Left out of the figures of Variants: 1 run still under way.\n"
                     "Left out of the figures of Long Integer: 1 run still under way.\n";
        QTest::newRow("in the outer run, after the nested one")
            << earlier << outer << nested << CopyMoment::InOuterAfterNested
            << runsHeader + "Variants\t1\t(time)\t(time)\t.021 seconds\t21000\t\n"
                            "Variants\t2\t(time)\t\tunder way\t\tinterrupted by a run started during it\n"
                            "Long Integer\t1\t(time)\t(time)\t.002 seconds\t2100\t\n"
                            "Long Integer\t2\t(time)\t(time)\t.002 seconds\t1900\t\n"
                   + summaryHeader
                   + "Variants\t1\t21000\t21000\t21000\t10.50\n"
                     "Long Integer\t2\t1900\t2000\t2100\t1.00\n"
                     "Left out of the figures of Variants: 1 run still under way.\n";
        QTest::newRow("after both: the interrupted figure shown, left out, no warning")
            << earlier << outer << nested << CopyMoment::AfterBoth
            << runsHeader + "Variants\t1\t(time)\t(time)\t.021 seconds\t21000\t\n"
                            "Variants\t2\t(time)\t(time)\t.040 seconds\t40000\tinterrupted by a run started during it\n"
                            "Long Integer\t1\t(time)\t(time)\t.002 seconds\t2100\t\n"
                            "Long Integer\t2\t(time)\t(time)\t.002 seconds\t1900\t\n"
                   + summaryHeader
                   + "Variants\t1\t21000\t21000\t21000\t10.50\n"
                     "Long Integer\t2\t1900\t2000\t2100\t1.00\n"
                     "Left out of the figures of Variants: 1 run interrupted by a run started during it.\n";
        QTest::newRow("every Long Integer run interrupted: no figures of it, no multiples")
            << QList<PlannedRun>{} << PlannedRun{TestKind::Lng, 3, 23000} << PlannedRun{TestKind::Var, 20, 20000}
            << CopyMoment::AfterBoth
            << runsHeader + "Variants\t1\t(time)\t(time)\t.020 seconds\t20000\t\n"
                            "Long Integer\t1\t(time)\t(time)\t.023 seconds\t23000\t"
                            "interrupted by a run started during it\n"
                   + summaryHeader
                   + "Variants\t1\t20000\t20000\t20000\t\n"
                     "Long Integer\t0\t\t\t\t\n"
                     "Left out of the figures of Long Integer: 1 run interrupted by a run started during it; none is "
                     "left to give figures.\n";
        QTest::newRow("a run of the same test nested: the later column interrupts the earlier")
            << QList<PlannedRun>{{TestKind::Lng, 2, 2000}} << PlannedRun{TestKind::Int, 2, 5000}
            << PlannedRun{TestKind::Int, 3, 3000} << CopyMoment::AfterBoth
            << runsHeader + "Short Integer\t1\t(time)\t(time)\t.005 seconds\t5000\t"
                            "interrupted by a run started during it\n"
                            "Short Integer\t2\t(time)\t(time)\t.003 seconds\t3000\t\n"
                            "Long Integer\t1\t(time)\t(time)\t.002 seconds\t2000\t\n"
                   + summaryHeader
                   + "Short Integer\t1\t3000\t3000\t3000\t1.50\n"
                     "Long Integer\t1\t2000\t2000\t2000\t1.00\n"
                     "Left out of the figures of Short Integer: 1 run interrupted by a run started during it.\n";
    }

    void shouldLeaveInterruptedRunsOutOfTheSummary()
    {
        QFETCH(QList<PlannedRun>, earlier);
        QFETCH(PlannedRun, outer);
        QFETCH(PlannedRun, nested);
        QFETCH(CopyMoment, moment);
        QFETCH(QString, copied);
        frmTembrel window;
        QVERIFY(Shown(window));
        modTime::CountSource = ControlledCount;
        countNow = 70000;
        // The microseconds of each run by test and column, its column taken in the order
        // of the runs' starts.
        static qint64 microseconds[TestCount][RunsPerTest];
        std::int16_t columns[TestCount] = {};
        for (const PlannedRun& run : earlier + QList<PlannedRun>{outer, nested})
            microseconds[int(run.test)][columns[int(run.test)]++] = run.microseconds;
        GiveDurations(window, [](TestKind test, std::int16_t column) { return microseconds[int(test)][column]; });
        // Each workload counts the milliseconds of its run; the outer one copies before it
        // starts the nested run and after it, the nested one copies as it goes.
        static frmTembrel* planWindow;
        static PlannedRun running, nestedRun;
        static QStringList copies;
        planWindow = &window;
        nestedRun = nested;
        copies.clear();
        for (const PlannedRun& run : earlier) {
            running = run;
            RunTest(window.runs, run.test,
                    [](const ProgressSink&, const PumpEvents&) { countNow += running.milliseconds; });
        }
        running = outer;
        RunTest(window.runs, outer.test, [](const ProgressSink&, const PumpEvents&) {
            countNow += running.milliseconds;
            PressCtrlC(*planWindow);
            copies << CopiedRuns();
            RunTest(planWindow->runs, nestedRun.test, [](const ProgressSink&, const PumpEvents&) {
                countNow += nestedRun.milliseconds;
                PressCtrlC(*planWindow);
                copies << CopiedRuns();
            });
            PressCtrlC(*planWindow);
            copies << CopiedRuns();
        });
        PressCtrlC(window);
        copies << CopiedRuns();
        QCOMPARE(copies.size(), 4);
        // Line by line, the summary first: a difference shows as the line that differs.
        const QStringList copiedBlocks = copies[int(moment)].split("\n\n"), expectedBlocks = copied.split("\n\n");
        QCOMPARE(copiedBlocks.size(), 2);
        QCOMPARE(copiedBlocks[1].split('\n'), expectedBlocks[1].split('\n'));
        QCOMPARE(copiedBlocks[0].split('\n'), expectedBlocks[0].split('\n'));
    }

    // Two "Run ALL 3" waiting in the queue, the second delivered by the first Long run's
    // pump: that Long run alone is interrupted, and the multiples are of Long Integer's
    // other run, as the real workloads run them and the keys' copy reads them.
    void shouldSummariseRunAllNestedInsideRunAll()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        GiveDurations(window, [](TestKind test, std::int16_t column) {
            constexpr qint64 microseconds[TestCount][2] = {{40000, 2000}, {3000, 3400}, {20000, 23000}};
            return microseconds[int(test)][column];
        });
        FinishLog log;
        log.Watch(window);
        QueueClick(window.RunAllButton());
        QueueClick(window.RunAllButton());
        QTRY_COMPARE_WITH_TIMEOUT(log.finished.size(), 6, 60000);
        QCOMPARE(log.finished, (QStringList{"Lng 1", "Int 0", "Var 0", "Lng 0", "Int 1", "Var 1"}));
        window.RunAllButton()->setFocus();
        PressCtrlC(window);
        const QStringList blocks = CopiedRuns().split("\n\n");
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks[1].split('\n'), (QStringList{
            "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer",
            "Variants\t2\t20000\t21500\t23000\t10.75",
            "Short Integer\t2\t3000\t3200\t3400\t1.60",
            "Long Integer\t1\t2000\t2000\t2000\t1.00",
            "Left out of the figures of Long Integer: 1 run interrupted by a run started during it.",
            ""}));
        QStringList notes; // each run's microseconds and note
        for (const QString& line : blocks[0].split('\n').mid(1, 6))
            notes << line.section('\t', 5);
        QCOMPARE(notes, (QStringList{"20000\t", "23000\t", "3000\t", "3400\t",
                                     "40000\tinterrupted by a run started during it", "2000\t"}));
    }

    // The block that names the program and the machine, first in every copy of the results.
    void shouldNameTheProgramAndTheMachine()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        window.RunAllButton()->setFocus();
        QTest::keyClick(window.RunAllButton(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QApplication::clipboard()->text();
        const QRegularExpression header("^Program\tInteger versus Variant Tembrel \\d+\\.\\d+\n"
                                        "Processor\t.+\nLogical processors\t[1-9]\\d*\n"
                                        "Processors this program may use\t[1-9]\\d*\n(Frequency governor\t.+\n)?"
                                        "System\t.+\n"
                                        "Compiler\t(GCC|Clang) .+, (Release|RelWithDebInfo|Debug|MinSizeRel)\n"
                                        "Toolkit\tQt 6\\.\\d+\\.\\d+\n"
                                        "Copied\t\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d\n\n");
        QVERIFY2(header.match(copied).hasMatch(), qPrintable(copied));
    }

    // The window's context menu copies the same, also opened from the keyboard.
    void shouldCopyFromTheContextMenu()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        window.runs.ShowBox(TestKind::Lng, BoxRole::Start, 0);
        window.runs.KeepDuration(TestKind::Lng, 0, 2345);
        QApplication::clipboard()->setText("before");
        window.EndButton()->setFocus();
        const QPoint centre = window.EndButton()->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Keyboard, centre, window.EndButton()->mapToGlobal(centre));
        QApplication::sendEvent(window.EndButton(), &request);
        QMenu* menu = window.findChild<QMenu*>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->actions().size(), 1);
        QAction* copy = menu->actions().first();
        QCOMPARE(copy->text(), QString("&Copy results"));
        QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
        copy->trigger();
        QCOMPARE(AfterTheHeader(QApplication::clipboard()->text()),
                 QString("Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\n"
                         "Long Integer\t1\tStart\t\t\t2345\t\n\n"
                         "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n"
                         "Long Integer\t1\t2345\t2345\t2345\t1.00\n"));
    }

    // The multiple of Long Integer's median has the decimal separator of the Elapsed
    // figures, the regional one, as a spreadsheet in the user's language reads a number; a
    // regional one that would not mark the point plainly gives '.' there too.
    void shouldCopyTheMultipleWithTheFiguresSeparator_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("multiple");
        QTest::addColumn<QString>("one"); // Long Integer's own
        QTest::newRow("C") << QByteArray("C") << "10.81" << "1.00";
        QTest::newRow("en_US") << QByteArray("en_US.UTF-8") << "10.81" << "1.00";
        QTest::newRow("de_DE") << QByteArray("de_DE.UTF-8") << "10,81" << "1,00";
        QTest::newRow("fr_FR") << QByteArray("fr_FR.UTF-8") << "10,81" << "1,00";
        QTest::newRow("ps_AF: U+066B") << QByteArray("ps_AF.UTF-8") << "10\u066B81" << "1\u066B00";
        QTest::newRow("a separator of none: '.'") << QByteArray("xx_NOPOINT.UTF-8") << "10.81" << "1.00";
    }

    void shouldCopyTheMultipleWithTheFiguresSeparator()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, multiple);
        QFETCH(QString, one);
        frmTembrel window;
        QVERIFY(Shown(window));
        const std::pair<TestKind, qint64> runs[] = {{TestKind::Lng, 10000}, {TestKind::Var, 108100}};
        for (const auto& [test, microseconds] : runs) {
            window.runs.ShowBox(test, BoxRole::Start, 0);
            window.runs.KeepDuration(test, 0, microseconds);
        }
        if (!std::setlocale(LC_ALL, locale.constData()))
            QFAIL(qPrintable("locale " + locale + " is not available (LOCPATH=" + qgetenv("LOCPATH") + ")"));
        PressCtrlC(window);
        std::setlocale(LC_ALL, "C");
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied.mid(copied.lastIndexOf("\n\n") + 2),
                 "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n"
                 "Variants\t1\t108100\t108100\t108100\t" + multiple + "\n"
                 "Long Integer\t1\t10000\t10000\t10000\t" + one + "\n");
    }

    // Beside the text the clipboard holds the same rows as an HTML table, a cell each, its
    // texts escaped; an empty row between the blocks, a sentence in a row of its own.
    void shouldCopyTheSameRowsAsAnHtmlTable()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        window.runs.ShowBox(TestKind::Lng, BoxRole::Start, 0);
        window.runs.KeepDuration(TestKind::Lng, 0, 2345);
        window.runs.ShowBox(TestKind::Int, BoxRole::Start, 0);
        window.runs.SetBoxText(TestKind::Int, BoxRole::Start, 0, "<9 & 10>");
        PressCtrlC(window);
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        QVERIFY(copied && copied->hasText() && copied->hasHtml());
        const QString html = copied->html();
        QVERIFY2(html.startsWith("<html><head><meta charset=\"utf-8\"></head><body><table>\n<tr><td>Program</td><td>"
                                 "Integer versus Variant Tembrel "),
                 qPrintable(html));
        QVERIFY2(html.contains(QRegularExpression("\n<tr><td>Toolkit</td><td>Qt 6\\.\\d+\\.\\d+</td></tr>\n")),
                 qPrintable(html));
        QCOMPARE(html.mid(html.indexOf("<tr><td>Test</td><td>Run</td>")),
                 "<tr><td>Test</td><td>Run</td><td>Start</td><td>Stop</td><td>Elapsed</td><td>Microseconds</td>"
                 "<td>Note</td></tr>\n"
                 "<tr><td>Short Integer</td><td>1</td><td>&lt;9 &amp; 10&gt;</td><td></td><td>under way</td><td></td>"
                 "<td></td></tr>\n"
                 "<tr><td>Long Integer</td><td>1</td><td>Start</td><td></td><td></td><td>2345</td><td></td></tr>\n"
                 "<tr></tr>\n"
                 "<tr><td>Test</td><td>Runs</td><td>Fastest us</td><td>Median us</td><td>Slowest us</td>"
                 "<td>Median × Long Integer</td></tr>\n"
                 "<tr><td>Short Integer</td><td>0</td><td></td><td></td><td></td><td></td></tr>\n"
                 "<tr><td>Long Integer</td><td>1</td><td>2345</td><td>2345</td><td>2345</td><td>1.00</td></tr>\n"
                 "<tr><td>Left out of the figures of Short Integer: 1 run still under way; none is left to give "
                 "figures.</td></tr>\n"
                 "</table></body></html>\n");
        // The text has the same rows.
        QCOMPARE(AfterTheHeader(copied->text()),
                 "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\n"
                 "Short Integer\t1\t<9 & 10>\t\tunder way\t\t\n"
                 "Long Integer\t1\tStart\t\t\t2345\t\n\n"
                 "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\n"
                 "Short Integer\t0\t\t\t\t\n"
                 "Long Integer\t1\t2345\t2345\t2345\t1.00\n"
                 "Left out of the figures of Short Integer: 1 run still under way; none is left to give figures.\n");
    }

    // After a run the focus is on "&End": Enter and keypad Enter press "&Run ALL 3" from any
    // button or box, Space presses the button with the focus, Esc presses "&End".
    void shouldPressTheButtonOfEachKey_data()
    {
        QTest::addColumn<Control>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QByteArray>("finished"); // the runs that finished, or the end
        // A first Alt+L run has taken Long's column 0 before the key is tried, so the next Long
        // run is "Lng 1", while Int and Var still start at 0. An end of the program prints
        // nothing.
        const QByteArray runAll = "Lng 1 Int 0 Var 0\n", ended = "";
        struct ButtonRow {
            const char* name;
            Control button;
            QByteArray space;
        };
        const ButtonRow buttons[] = {{"cmdRunALL3", Control::RunAll, runAll},
                                     {"cmdLong", Control::Long, "Lng 1\n"},
                                     {"cmdShort", Control::Short, "Int 0\n"},
                                     {"cmdVariant", Control::Variant, "Var 0\n"},
                                     {"cmdStop", Control::End, ended}};
        for (const auto& [name, button, space] : buttons) {
            QTest::addRow("Enter on %s", name) << button << int(Qt::Key_Return) << int(Qt::NoModifier) << runAll;
            // The keypad's Enter is a key code of its own and carries the keypad modifier, so it
            // needs rows apart from Return.
            QTest::addRow("keypad Enter on %s", name) << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << runAll;
            QTest::addRow("Space on %s", name) << button << int(Qt::Key_Space) << int(Qt::NoModifier) << space;
            QTest::addRow("Esc on %s", name) << button << int(Qt::Key_Escape) << int(Qt::NoModifier) << ended;
        }
        QTest::newRow("Enter in a box") << Control::LongElapsed << int(Qt::Key_Return) << int(Qt::NoModifier) << runAll;
        // A key that does nothing leaves the log empty, but the line break is still printed and
        // the program goes on to exit with 3. That sets it apart from an end, which prints
        // nothing.
        QTest::newRow("Space in a box: nothing") << Control::LongElapsed << int(Qt::Key_Space) << int(Qt::NoModifier) << QByteArray("\n");
        QTest::newRow("Esc in a box") << Control::LongElapsed << int(Qt::Key_Escape) << int(Qt::NoModifier) << ended;
    }

    void shouldPressTheButtonOfEachKey()
    {
        QFETCH(Control, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QByteArray, finished);
        auto [status, errors] = RunInChild([focus, key, modifiers] {
            auto* window = ShownInChild();
            QTest::keyClick(window, Qt::Key_L, Qt::AltModifier);
            if (FocusName() != "cmdStop")
                std::fprintf(stderr, "the run left the focus on %s\n", qPrintable(FocusName()));
            FinishLog log;
            log.Watch(*window);
            ControlOf(*window, focus)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            std::fprintf(stderr, "%s\n", qPrintable(log.finished.join(' ')));
            _exit(3);
        });
        QCOMPARE(errors, finished);
        QCOMPARE(status, finished.isEmpty() ? 0 : 3);
    }

    // The window's size is the program's: fixed, so that the window system offers neither
    // resizing nor maximising, and still fixed after the program widens it.
    void shouldKeepTheSizeItsOwn()
    {
        frmTembrel window;
        QVERIFY(Shown(window));
        // Equal minimum and maximum sizes are what makes a window fixed in Qt. Both have to move
        // with the size when the program widens it.
        QCOMPARE(window.minimumSize(), window.size());
        QCOMPARE(window.maximumSize(), window.size());
        SetOuterWidthTwips(&window, OuterWidthTwips(&window) + 1560.f);
        // 7605 twips are 507 pixels at 96 DPI, and 1560 are 104 more.
        QCOMPARE(window.width(), 507 + 104);
        QCOMPARE(window.minimumSize(), window.size());
        QCOMPARE(window.maximumSize(), window.size());
    }

    // Every way of closing ends the process at once with status 0, from inside a run that the
    // user started, at any depth of nested runs: the run of the ending's pump is left where
    // it is, and no code of any interrupted run runs again: no further pass, no progress
    // text, no Stop box, no Stop or elapsed text. Each run is started as a user starts it,
    // through the window's own click handlers; the ending waits in the queue for the pump
    // of the run's fifth pass.
    void shouldEndAtOnceFromInsideARun_data()
    {
        QTest::addColumn<UserAction>("start");
        QTest::addColumn<UserAction>("nested"); // a second click, delivered by the pump of pass 2
        QTest::addColumn<UserAction>("ending");
        QTest::addColumn<QByteArray>("recorded");
        struct Ending {
            const char* name;
            UserAction action;
        };
        const Ending endings[] = {{"Esc", UserAction::Esc},
                                  {"Alt+E", UserAction::AltE},
                                  {"click on End", UserAction::ClickEnd},
                                  {"the window system's close", UserAction::WindowSystemClose}};
        for (const auto& [name, ending] : endings) {
            QTest::addRow("%s in a Long Integer run started by a click", name)
                << UserAction::ClickLong << UserAction::None << ending << RecordedUntilPass("Lng", 5);
            QTest::addRow("%s in a Short Integer run started by Alt+S", name)
                << UserAction::AltS << UserAction::None << ending << RecordedUntilPass("Int", 5);
            QTest::addRow("%s in Run ALL 3's first run, started by Enter", name)
                << UserAction::Enter << UserAction::None << ending << RecordedUntilPass("Lng", 5);
            QTest::addRow("%s in a Variants run clicked inside a Long Integer run", name)
                << UserAction::ClickLong << UserAction::ClickVariants << ending
                << RecordedUntilPass("Lng", 2) + RecordedUntilPass("Var", 5);
        }
    }

    void shouldEndAtOnceFromInsideARun()
    {
        QFETCH(UserAction, start);
        QFETCH(UserAction, nested);
        QFETCH(UserAction, ending);
        QFETCH(QByteArray, recorded);
        auto [status, errors] = RunInChild([start, nested, ending] {
            auto* window = ShownInChild();
            RunRecorder recorder;
            recorder.atPass = [window, nested, ending](int depth, int pass) {
                if (nested != UserAction::None && depth == 1 && pass == 2)
                    QueueAction(*window, nested);
                if (depth == (nested == UserAction::None ? 1 : 2) && pass == 5)
                    QueueAction(*window, ending);
            };
            recorder.Watch(*window);
            Perform(*window, start);
            std::fprintf(stderr, "the run started by the user returned\n");
            _exit(3);
        });
        QCOMPARE(errors, recorded);
        QCOMPARE(status, 0);
    }

    // Esc, Alt+E and the window system's close end the program at once, also while a
    // button is held down by the mouse or the space bar, and right after an access key.
    void shouldEndAtOnceFromAnyState_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<int>("key"); // Esc, Alt+E, or 0 for the window system's close
        QTest::newRow("Esc right after Alt+R") << "Alt+R" << int(Qt::Key_Escape);
        QTest::newRow("Esc right after Alt+L on Long Integer") << "Alt+L" << int(Qt::Key_Escape);
        QTest::newRow("Esc, Long Integer held by the mouse") << "mouse" << int(Qt::Key_Escape);
        QTest::newRow("Esc, Run ALL 3 held by the space bar") << "space" << int(Qt::Key_Escape);
        QTest::newRow("Alt+E, Long Integer held by the mouse") << "mouse" << int(Qt::Key_E);
        QTest::newRow("Alt+E, Run ALL 3 held by the space bar") << "space" << int(Qt::Key_E);
        QTest::newRow("close, Long Integer held by the mouse") << "mouse" << 0;
    }

    void shouldEndAtOnceFromAnyState()
    {
        QFETCH(QString, held);
        QFETCH(int, key);
        auto [status, errors] = RunInChild([held, key] {
            auto* window = ShownInChild();
            if (held == "Alt+R") {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
            } else if (held == "Alt+L") {
                window->TestButton(TestKind::Lng)->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
            } else if (held == "mouse") {
                QTest::mousePress(window->TestButton(TestKind::Lng), Qt::LeftButton);
            } else {
                QTest::keyPress(QApplication::focusWidget(), Qt::Key_Space);
            }
            if ((held == "mouse" && !window->TestButton(TestKind::Lng)->isDown())
                || (held == "space" && !window->RunAllButton()->isDown()))
                std::fprintf(stderr, "no button held down\n");
            if (key == Qt::Key_Escape)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (key == Qt::Key_E)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            else {
                QCloseEvent close; // as the window system delivers it
                QCoreApplication::sendEvent(window->windowHandle(), &close);
            }
            std::fprintf(stderr, "still running\n");
            _exit(3);
        });
        QCOMPARE(errors, QByteArray());
        QCOMPARE(status, 0);
    }

    // A failure while the window exists shows a message box, then ends the program.
    void shouldShowAFailureBeforeEnding()
    {
        auto [status, errors] = RunInChild([] {
            frmTembrel window;
            window.show();
            // Fires once the event loop below is running, so that the failure is raised while the
            // program handles an event.
            QTimer::singleShot(0, [] {
                // Started before the failure is raised, because that call does not come back. The
                // message box turns its own event loop, in which this timer keeps ticking.
                QTimer* closer = new QTimer;
                QObject::connect(closer, &QTimer::timeout, [] {
                    for (QWidget* widget : QApplication::topLevelWidgets())
                        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                            // Printed before the box is accepted, so the output shows its title
                            // and text, and also that it was really on the screen.
                            std::fprintf(stderr, "message box: %s|%s\n", qPrintable(box->windowTitle()),
                                         qPrintable(box->text()));
                            // Closes the box in the user's place; the program would otherwise wait
                            // for an answer.
                            box->accept();
                        }
                });
                closer->start(10);
                RaiseOverflow();
            });
            QApplication::exec();
        });
        // The message reaches the error output before the box appears, so it is there even if
        // nobody answers the box. The title is the window's own.
        QCOMPARE(errors, QByteArray("tembrel: Overflow\nmessage box: Integer versus Variant Tembrel|Overflow\n"));
        // An end after a failure has to report a positive status, unlike the ends asked for by the
        // user, which give 0.
        QVERIFY(status > 0);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
