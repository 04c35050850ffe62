#include "frmtembrel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QShortcutEvent>

#include <optional>

#include "application.h"
#include "boxaccessible.h"
#include "checked.h"
#include "clipboardcopy.h"
#include "timeandnumbertexts.h"
#include "failure.h"
#include "fontfit.h"
#include "machine.h"
#include "runsummary.h"
#include "runtest.h"
#include "eventpump.h"
#include "twips.h"

namespace {

constexpr const char* Caption = "Integer versus Variant Tembrel";

// The window's client area, and where its top-left corner goes on the screen, in twips.
constexpr float ClientLeft = 900, ClientTop = 1530, ClientWidth = 7605, ClientHeight = 5550;

// A control's rectangle in the window's client area, in twips.
struct Place {
    float left, top, width, height;
};

// Element 0 of a box family: laid out with the window, hidden.
struct BoxRow {
    const char* name;
    Place place;
    int tab; // its position in the window's tab order
};

// What a box of each role holds until its run writes to it, and what a screen reader calls
// the role, by BoxRole.
struct RoleRow {
    const char* text;
    const char* spokenName;
};
constexpr RoleRow Roles[RoleCount] = {{"Start", "Start"}, {"Stop", "Stop"}, {"Elapsed:", "Elapsed"}};

// The tests' bands, from the top of the window down.
constexpr TestKind Bands[TestCount] = {TestKind::Var, TestKind::Int, TestKind::Lng};

// The controls in the window's tab order: the two buttons of no test, and each test's
// button and three boxes.
constexpr int ControlCount = 2 + TestCount * (1 + RoleCount);

// The name a screen reader says for a box, shown to everyone else as its tooltip: its
// test, its run and its role, as the layout shows them.
void NameBox(QLineEdit* box, const char* testName, BoxRole role, int column)
{
    const QString name = QString("%1, run %2, %3").arg(testName).arg(column + 1).arg(Roles[int(role)].spokenName);
    box->setAccessibleName(name);
    box->setToolTip(name);
}

// The texts that a box usually holds: the captions, the progress texts and the figures up
// to 99.999 seconds, in a box of any role (a longer figure, of a run held up for minutes,
// comes in a smaller size in its own box, SetWholeText); and in a Start or Stop box the
// times of day (each hour, with every digit in the minutes and seconds) in each zone that
// the clock is in over the coming year.
struct BoxTexts {
    QStringList ofEveryBox;
    QStringList timesOfDay;
};

BoxTexts TextsOfTheBoxes()
{
    BoxTexts texts;
    for (const RoleRow& role : Roles)
        texts.ofEveryBox << role.text;
    texts.ofEveryBox << "200";
    for (int digit = 0; digit <= 9; ++digit)
        texts.ofEveryBox << QString::fromStdString(ElapsedText(11.111f * static_cast<float>(digit)));
    constexpr double SecondsPerDay = 86400;
    for (const ClockZone& zone : ZonesOfTheComingYear())
        for (int hour = 0; hour < 24; ++hour)
            for (int digit = 0; digit <= 9; ++digit) {
                const int minute = digit < 6 ? digit * 11 : 50 + digit; // 00, 11, ... 55, 56, ... 59
                texts.timesOfDay << QString::fromStdString(
                    DateText({(hour * 3600 + minute * 61) / SecondsPerDay, zone}));
            }
    return texts;
}

// Whether `caption` marks `key` with "&" as its access key.
constexpr bool MarksAccessKey(const char* caption, char key)
{
    for (; *caption; ++caption)
        if (caption[0] == '&')
            return caption[1] == key;
    return false;
}

// The tables agree with themselves: each test's row stands at its TestKind, each caption
// marks its row's access key, and each tab position is taken by exactly one control.
template <typename TestRows, typename ButtonRows>
constexpr bool TablesAgree(const TestRows& tests, const ButtonRows& commands)
{
    int taken[ControlCount] = {};
    auto take = [&taken](int tab) { return tab >= 0 && tab < ControlCount && ++taken[tab] == 1; };
    for (const auto& row : commands)
        if (!MarksAccessKey(row.caption, row.accessKey) || !take(row.tab))
            return false;
    for (int index = 0; index < TestCount; ++index) {
        const auto& row = tests[index];
        if (int(row.test) != index || !MarksAccessKey(row.button.caption, row.button.accessKey) || !take(row.button.tab))
            return false;
        for (const BoxRow& box : row.boxes)
            if (!take(box.tab))
                return false;
    }
    return true;
}

// The sentence of the copied summary that says which of a test's runs its figures leave out:
// those that another run interrupted and those still under way; none where none is.
QString LeftOutOfTheFigures(const char* testName, int interrupted, int underWay, bool figuresLeft)
{
    QStringList reasons;
    if (interrupted)
        reasons << (interrupted == 1 ? QString("1 run interrupted by a run started during it")
                                     : QString("%1 runs interrupted by a run started during them").arg(interrupted));
    if (underWay)
        reasons << (underWay == 1 ? QString("1 run still under way")
                                  : QString("%1 runs still under way").arg(underWay));
    if (reasons.isEmpty())
        return {};
    return QString("Left out of the figures of %1: %2%3.")
        .arg(testName, reasons.join(" and "), figuresLeft ? "" : "; none is left to give figures");
}

// A multiple of Long Integer's median with two decimals, its decimal separator the one of
// the Elapsed figures: the copy then has one convention, the one that a spreadsheet in the
// user's language reads as a number ("10,81" in German and French, "10.81" in US English).
QString MultipleText(double multiple)
{
    const std::string zero = FormatThreeDecimals(0.0f); // the separator, then "000"
    const QString separator = QString::fromStdString(zero.substr(0, zero.size() - 3));
    return QString::number(multiple, 'f', 2).replace('.', separator);
}

// The copied rows as text: a line each, its cells separated by tabs.
QString TabSeparated(const QList<QStringList>& rows)
{
    QString text;
    for (const QStringList& row : rows)
        text += row.join('\t') + '\n';
    return text;
}

// The same rows as an HTML table, a cell each, which a spreadsheet pastes as its cells.
QString HtmlTable(const QList<QStringList>& rows)
{
    QString html = "<html><head><meta charset=\"utf-8\"></head><body><table>\n";
    for (const QStringList& row : rows) {
        html += "<tr>";
        for (const QString& cell : row)
            html += "<td>" + cell.toHtmlEscaped() + "</td>";
        html += "</tr>\n";
    }
    return html + "</table></body></html>\n";
}

} // namespace

// A button: its caption marks its access key with "&"; the window keeps it in `control`
// and handles its click with `clicked`.
struct frmTembrel::ButtonRow {
    const char* name;
    const char* caption;
    char accessKey;
    Place place;
    int tab; // its position in the window's tab order
    QPushButton* frmTembrel::*control;
    void (frmTembrel::*clicked)();
};

// A test: its button, the workload that its click runs, the name a screen reader says for
// it, and element 0 of its three box families, by BoxRole.
struct frmTembrel::TestRow {
    TestKind test;
    ButtonRow button;
    Workload workload;
    const char* spokenName;
    BoxRow boxes[RoleCount];
};

// In the tab order, the buttons come first, then the boxes: Variants' top row first, Short
// Integer's bottom row first, Long Integer's top row first.
constexpr frmTembrel::TestRow frmTembrel::Tests[TestCount] = {
    {TestKind::Lng,
     {"cmdLong", "&Long Integer", 'L', {120, 3840, 1215, 495}, 1, &frmTembrel::cmdLong, &frmTembrel::cmdLongClicked},
     RunLongWorkload,
     "Long Integer",
     {{"txtLngStart", {1440, 3600, 1300, 285}, 11},
      {"txtLngStop", {1440, 3960, 1300, 285}, 12},
      {"txtLngElapse", {1440, 4320, 1300, 285}, 13}}},
    {TestKind::Int,
     {"cmdShort", "&Short Integer", 'S', {120, 2160, 1215, 495}, 2, &frmTembrel::cmdShort, &frmTembrel::cmdShortClicked},
     RunShortWorkload,
     "Short Integer",
     {{"txtIntStart", {1440, 1920, 1300, 285}, 10},
      {"txtIntStop", {1440, 2280, 1300, 285}, 9},
      {"txtIntElapse", {1440, 2640, 1300, 285}, 8}}},
    {TestKind::Var,
     {"cmdVariant", "&Variants", 'V', {120, 480, 1215, 495}, 3, &frmTembrel::cmdVariant, &frmTembrel::cmdVariantClicked},
     RunVariantWorkload,
     "Variants",
     {{"txtVarStart", {1440, 240, 1300, 285}, 5},
      {"txtVarStop", {1440, 600, 1300, 285}, 6},
      {"txtVarElapse", {1440, 960, 1300, 285}, 7}}},
};

constexpr frmTembrel::ButtonRow frmTembrel::Commands[CommandCount] = {
    {"cmdRunALL3", "&Run ALL 3", 'R', {2400, 4920, 1215, 495}, 0, &frmTembrel::cmdRunALL3, &frmTembrel::cmdRunALL3Clicked},
    {"cmdStop", "&End", 'E', {4440, 4920, 1215, 495}, 4, &frmTembrel::cmdStop, &frmTembrel::cmdStopClicked},
};

frmTembrel::frmTembrel(QWidget* parent)
    : QDialog(parent)
{
    static_assert(TablesAgree(Tests, Commands),
                  "a caption without its access key, a row out of place or a tab position taken twice");
    ShowFailuresInMessageBox(Caption); // first: the window's fonts and layout can fail
    setWindowTitle(Caption);
    setWindowIcon(QIcon(":/icon/tembrel.ico"));
    // On Windows a fixed-size dialog's frame: neither maximise nor resizing offered.
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    PlaceTwips(this, ClientLeft, ClientTop, ClientWidth, ClientHeight);

    // The buttons are all of one size, and share one font that fits every caption.
    QStringList captions;
    for (const ButtonRow& row : Commands)
        captions << QString::fromUtf8(row.caption);
    for (const TestRow& row : Tests)
        captions << QString::fromUtf8(row.button.caption);
    std::optional<QFont> buttonFont;
    QWidget* inTabOrder[ControlCount] = {};
    auto addButton = [&](const ButtonRow& row) {
        auto* button = new QPushButton(QString::fromUtf8(row.caption), this);
        button->setObjectName(row.name);
        button->setAutoDefault(false); // Enter presses the default button, wherever the focus is
        PlaceTwips(button, row.place.left, row.place.top, row.place.width, row.place.height);
        if (!buttonFont) {
            FitButtonFont(button, captions);
            buttonFont = button->font();
        }
        button->setFont(*buttonFont);
        connect(button, &QPushButton::clicked, this, row.clicked);
        this->*row.control = button;
        inTabOrder[row.tab] = button;
    };

    // The result boxes repaint while runs go on. The classic style draws a box's frame with
    // a few lines, where the default style strokes an antialiased rounded one: a box then
    // repaints at less than half the cost.
    QStyle* boxStyle = QStyleFactory::create("Windows");
    if (boxStyle)
        boxStyle->setParent(this);
    InstallResultBoxAccessibility(); // before the first box: a screen reader may ask at once
    // The boxes are all of one size too: one fit serves all those of a role. The Start and
    // Stop boxes show the times of day as well, whose zone's name may be long (as TZ makes
    // it): they take the largest font that also shows those, the others' where it does, and
    // the Elapsed boxes keep the font that their own texts allow.
    const BoxTexts boxTexts = TextsOfTheBoxes();
    std::optional<QFont> elapsedFont, timeOfDayFont;
    auto addBox = [&](const TestRow& test, BoxRole role) {
        const BoxRow& row = test.boxes[int(role)];
        auto* box = new QLineEdit(QString::fromUtf8(Roles[int(role)].text), this);
        box->setObjectName(row.name);
        if (boxStyle)
            box->setStyle(boxStyle);
        box->setReadOnly(true); // selectable and copyable, not editable
        PlaceTwips(box, row.place.left, row.place.top, row.place.width, row.place.height);
        if (!elapsedFont) {
            FitBoxFont(box, boxTexts.ofEveryBox);
            elapsedFont = box->font();
            FitBoxFont(box, boxTexts.ofEveryBox + boxTexts.timesOfDay); // from the Elapsed font down
            timeOfDayFont = box->font();
        }
        box->setFont(role == BoxRole::Elapse ? *elapsedFont : *timeOfDayFont);
        box->hide();
        StartFamily(boxes[int(test.test)][int(role)], box);
        NameBox(box, test.spokenName, role, 0);
        inTabOrder[row.tab] = box;
    };

    for (const ButtonRow& row : Commands)
        addButton(row);
    for (const TestRow& test : Tests) {
        addButton(test.button);
        for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse})
            addBox(test, role);
    }
    for (int position = 1; position < ControlCount; ++position)
        setTabOrder(inTabOrder[position - 1], inTabOrder[position]);
    cmdRunALL3->setDefault(true);
    cmdRunALL3->setFocus(); // first in the tab order

    runs.PrepareColumn = [this](TestKind test, std::int16_t column) { PrepareColumn(test, column); };
    runs.SetBoxText = [this](TestKind test, BoxRole role, std::int16_t column, const std::string& text) {
        SetBoxTextByNextUpdate(Box(test, role, column), QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    runs.ShowBox = [this](TestKind test, BoxRole role, std::int16_t column) { ::ShowBox(Box(test, role, column)); };
    runs.ShowEndOfRun = [this](TestKind test, std::int16_t column) {
        EndPacingAndUpdateScreen(); // the run's last texts are on the screen before the focus moves
        // A screen reader says what the focus lands on: "&End", then the run's figure.
        cmdStop->setAccessibleDescription(QString("%1, run %2: %3")
                                              .arg(Tests[int(test)].spokenName)
                                              .arg(column + 1)
                                              .arg(Box(test, BoxRole::Elapse, column)->text()));
        cmdStop->setFocus();
    };
    runs.KeepDuration = [this](TestKind test, std::int16_t column, std::int64_t microseconds) {
        records[int(test)][column].microseconds = microseconds;
    };
    runs.MarkInterrupted = [this](TestKind test, std::int16_t column) {
        records[int(test)][column].interrupted = true;
    };
    runs.Pump = PumpWindowEvents;

    // The way to the copy that the window shows: its context menu, also by the menu key
    // and Shift+F10. Ctrl+C itself is seen by the event filter below.
    contextMenu = new QMenu(this);
    QAction* copy = contextMenu->addAction("&Copy results", this, &frmTembrel::CopyResults);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut); // shown in the menu, taken by the filter
    clipboardCopy = new ClipboardCopy(this, copy->text().remove('&'));

    // Esc and the access keys are seen before any control: a button held down must not
    // swallow them.
    qApp->installEventFilter(this);
    EndProgramWhenDestroyed(this);
}

frmTembrel::~frmTembrel()
{
    SetFailureNotice(nullptr);
}

void frmTembrel::PrepareColumn(TestKind test, std::int16_t column)
{
    auto& families = boxes[static_cast<int>(test)];
    const float offset = static_cast<float>(MultiplyChecked(column, ColumnPitch));
    for (int role = 0; role < RoleCount; ++role) {
        QLineEdit* box = AddFamilyElement(families[role], column);
        NameBox(box, Tests[int(test)].spokenName, BoxRole(role), column);
        SetLeftTwips(box, LeftTwips(box) + offset);
    }
    const float nextColumnLeft = LeftTwips(Box(test, BoxRole::Start, column)) + static_cast<float>(ColumnPitch);
    if (nextColumnLeft > OuterWidthTwips(this)) {
        SetOuterWidthTwips(this, OuterWidthTwips(this) + static_cast<float>(ColumnPitch));
        FinishWindowUpdates(this); // the widened window is repainted before the run is timed
    }
}

QPushButton* frmTembrel::TestButton(TestKind test) const
{
    return this->*Tests[int(test)].button.control;
}

QLineEdit* frmTembrel::ResultBox(TestKind test, BoxRole role, int column) const
{
    return column >= 0 && column < RunsPerTest ? boxes[int(test)][int(role)][column] : nullptr;
}

Workload frmTembrel::TestWorkload(TestKind test)
{
    return Tests[int(test)].workload;
}

QLineEdit* frmTembrel::Box(TestKind test, BoxRole role, std::int16_t column) const
{
    QLineEdit* box = ResultBox(test, role, column);
    if (!box)
        ReportFailure("a result box of that column does not exist");
    return box;
}

QList<QStringList> frmTembrel::ResultRows() const
{
    // The toolkit's version with its name in the one cell: "6.4.2" alone becomes the date
    // 2002-04-06 in a German or French spreadsheet.
    QList<QStringList> rows{{"Program", QString("%1 %2").arg(Caption, ProgramVersion())}};
    for (const MachineRow& row : MachineRows())
        rows.append({row.label, QString::fromStdString(row.value)});
    rows.append({"Toolkit", QString("Qt %1").arg(qVersion())});
    rows.append({"Copied", QString::fromStdString(LocalTimeText(std::time(nullptr)))});
    rows.append(QStringList()); // between the blocks

    QStringList heading{"Test", "Run"};
    for (const RoleRow& role : Roles)
        heading << role.spokenName;
    rows.append(heading << "Microseconds" << "Note");
    // Each test's runs shown, and the durations of those that finished with nothing started
    // inside them: the figure of an interrupted run holds the other run's time too.
    struct ShownRuns {
        int shown = 0;
        int interrupted = 0; // finished
        int underWay = 0;
        std::vector<std::int64_t> summarised;
    };
    ShownRuns shownRuns[TestCount];
    for (TestKind test : Bands) {
        ShownRuns& runsOfTest = shownRuns[int(test)];
        for (std::int16_t column = 0; column < RunsPerTest; ++column) {
            const QLineEdit* start = ResultBox(test, BoxRole::Start, column);
            if (!start || start->isHidden())
                continue;
            const RunRecord& record = records[int(test)][column];
            QStringList row{Tests[int(test)].spokenName, QString::number(column + 1)};
            for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse}) {
                QLineEdit* box = Box(test, role, column);
                if (role == BoxRole::Elapse && !record.microseconds)
                    row << "under way"; // the box holds a progress text, not a figure
                else
                    row << (box->isHidden() ? QString() : box->text());
            }
            row << (record.microseconds ? QString::number(*record.microseconds) : QString());
            rows.append(row << (record.interrupted ? "interrupted by a run started during it" : ""));
            ++runsOfTest.shown;
            if (!record.microseconds)
                ++runsOfTest.underWay;
            else if (record.interrupted)
                ++runsOfTest.interrupted;
            else
                runsOfTest.summarised.push_back(*record.microseconds);
        }
    }

    std::optional<RunSummary> summaries[TestCount];
    for (TestKind test : Bands)
        if (!shownRuns[int(test)].summarised.empty())
            summaries[int(test)] = Summarise(shownRuns[int(test)].summarised);
    rows.append(QStringList()); // between the blocks
    const QString unit = QString(" ") + MicrosecondsUnit;
    rows.append({"Test", "Runs", "Fastest" + unit, "Median" + unit, "Slowest" + unit, "Median × Long Integer"});
    const std::optional<RunSummary>& longRuns = summaries[int(TestKind::Lng)];
    QList<QStringList> leftOut;
    QStringList spread;
    for (TestKind test : Bands) {
        const ShownRuns& runsOfTest = shownRuns[int(test)];
        if (runsOfTest.shown == 0)
            continue;
        const std::optional<RunSummary>& summary = summaries[int(test)];
        const char* name = Tests[int(test)].spokenName;
        if (summary)
            rows.append({name, QString::number(summary->runs), QString::number(summary->fastest),
                         QString::number(summary->median), QString::number(summary->slowest),
                         longRuns ? MultipleText(MedianRatio(*summary, *longRuns)) : QString()});
        else
            rows.append({name, "0", "", "", "", ""});
        const QString reasons =
            LeftOutOfTheFigures(name, runsOfTest.interrupted, runsOfTest.underWay, summary.has_value());
        if (!reasons.isEmpty())
            leftOut.append({reasons});
        if (summary && RunsSpread(*summary))
            spread << name;
    }
    rows += leftOut;
    if (!spread.isEmpty())
        rows.append({QString("The machine was busy: the runs of %1 spread by more than %2 times from the fastest to "
                             "the slowest, and so do their figures.")
                         .arg(spread.join(", "))
                         .arg(SpreadLimit)});
    return rows;
}

void frmTembrel::CopyResults()
{
    const QList<QStringList> rows = ResultRows();
    clipboardCopy->Copy(TabSeparated(rows), HtmlTable(rows));
}

void frmTembrel::ClickTest(TestKind test)
{
    RunTest(runs, test, TestWorkload(test));
}

void frmTembrel::cmdRunALL3Clicked()
{
    cmdLongClicked();
    cmdShortClicked();
    cmdVariantClicked();
}

void frmTembrel::cmdLongClicked()
{
    ClickTest(TestKind::Lng);
}

void frmTembrel::cmdShortClicked()
{
    ClickTest(TestKind::Int);
}

void frmTembrel::cmdVariantClicked()
{
    ClickTest(TestKind::Var);
}

void frmTembrel::cmdStopClicked()
{
    close(); // the close notification below ends the program
}

void frmTembrel::reject()
{
    cmdStop->click();
}

bool frmTembrel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Esc presses "&End" at once, whatever state the window's controls are in.
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget && widget->window() == this) {
            cmdStop->click();
            return true;
        }
        // Shift+F10 opens the context menu, as the menu key does (Qt maps that key alone).
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier && widget && widget->window() == this) {
            QContextMenuEvent request(QContextMenuEvent::Keyboard, widget->rect().center(),
                                      widget->mapToGlobal(widget->rect().center()));
            QApplication::sendEvent(widget, &request);
            return true;
        }
        // Ctrl+C on a button copies every result; in a box, the box copies its selection.
        if (key->matches(QKeySequence::Copy) && qobject_cast<QPushButton*>(watched) && widget->window() == this) {
            CopyResults();
            return true;
        }
    } else if (event->type() == QEvent::Shortcut) {
        // An access key clicks its button at once, as a mouse click does, rather than
        // holding it down for a moment first.
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && button->window() == this && !static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Where no box takes it for its own menu. It pops up and returns: a menu's own event loop
// would hold up a run in whose pump the request came.
void frmTembrel::contextMenuEvent(QContextMenuEvent* event)
{
    contextMenu->popup(event->globalPos());
}

void frmTembrel::closeEvent(QCloseEvent*)
{
    // Never refused, and never returns: no interrupted run may go on, and no window that
    // a nested run still uses may be torn down under it.
    EndProgramNow(0);
}
