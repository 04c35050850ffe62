#include "frmtembrel.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QShortcutEvent>

#include <optional>

#include "application.h"
#include "boxaccessible.h"
#include "checked.h"
#include "clocktext.h"
#include "failure.h"
#include "fontfit.h"
#include "runtexts.h"
#include "screenpacing.h"
#include "twips.h"

namespace {

constexpr const char* Caption = "Integer versus Variant Tembrel";

// The window's client area, and where its top-left corner goes on the screen, in twips.
constexpr float ClientLeft = 900, ClientTop = 1530, ClientWidth = 7605, ClientHeight = 5550;

enum class ControlKind { Button, Box };

struct ControlRow {
    const char* name;
    ControlKind kind;
    float left, top, width, height;
    const char* caption;
};

// The controls in tab order. Each box is element 0 of the box family of its name.
constexpr ControlRow Controls[] = {
    {"cmdRunALL3", ControlKind::Button, 2400, 4920, 1215, 495, "&Run ALL 3"},
    {"cmdLong", ControlKind::Button, 120, 3840, 1215, 495, "&Long Integer"},
    {"cmdShort", ControlKind::Button, 120, 2160, 1215, 495, "&Short Integer"},
    {"cmdVariant", ControlKind::Button, 120, 480, 1215, 495, "&Variants"},
    {"cmdStop", ControlKind::Button, 4440, 4920, 1215, 495, "&End"},
    {"txtVarStart", ControlKind::Box, 1440, 240, 1300, 285, "Start"},
    {"txtVarStop", ControlKind::Box, 1440, 600, 1300, 285, "Stop"},
    {"txtVarElapse", ControlKind::Box, 1440, 960, 1300, 285, "Elapsed:"},
    {"txtIntElapse", ControlKind::Box, 1440, 2640, 1300, 285, "Elapsed:"},
    {"txtIntStop", ControlKind::Box, 1440, 2280, 1300, 285, "Stop"},
    {"txtIntStart", ControlKind::Box, 1440, 1920, 1300, 285, "Start"},
    {"txtLngStart", ControlKind::Box, 1440, 3600, 1300, 285, "Start"},
    {"txtLngStop", ControlKind::Box, 1440, 3960, 1300, 285, "Stop"},
    {"txtLngElapse", ControlKind::Box, 1440, 4320, 1300, 285, "Elapsed:"},
};

// Each test's workload.
constexpr Workload TestWorkloads[TestCount] = {RunLongWorkload, RunShortWorkload, RunVariantWorkload};

// What a screen reader calls a box: its test, its run and its role, as the layout shows them.
constexpr const char* TestNames[TestCount] = {"Long Integer", "Short Integer", "Variants"};
constexpr const char* RoleNames[RoleCount] = {"Start", "Stop", "Elapsed"};

// The tests' bands, from the top of the window down.
constexpr TestKind Bands[TestCount] = {TestKind::Var, TestKind::Int, TestKind::Lng};

// The name a screen reader says for a box, shown to everyone else as its tooltip.
void NameBox(QLineEdit* box, TestKind test, BoxRole role, int column)
{
    const QString name = QString("%1, run %2, %3").arg(TestNames[int(test)]).arg(column + 1).arg(RoleNames[int(role)]);
    box->setAccessibleName(name);
    box->setToolTip(name);
}

// The texts that a box usually holds: its caption, the progress texts, the times of day
// (each hour, with every digit in the minutes and seconds) in each zone that the clock is in
// over the coming year, and the figures up to 99.999 seconds. A longer figure, of a run
// held up for minutes, comes in a smaller size in its own box (SetWholeText).
QStringList TextsOfABox()
{
    QStringList texts{"Start", "Stop", "Elapsed:", "200"};
    constexpr double SecondsPerDay = 86400;
    for (const ClockZone& zone : ZonesOfTheComingYear())
        for (int hour = 0; hour < 24; ++hour)
            for (int digit = 0; digit <= 9; ++digit) {
                const int minute = digit < 6 ? digit * 11 : 50 + digit; // 00, 11, ... 55, 56, ... 59
                texts << QString::fromStdString(DateText({(hour * 3600 + minute * 61) / SecondsPerDay, zone}));
            }
    for (int digit = 0; digit <= 9; ++digit)
        texts << QString::fromStdString(ElapsedText(11.111f * static_cast<float>(digit)));
    return texts;
}

// The buttons' captions.
QStringList Captions()
{
    QStringList captions;
    for (const ControlRow& row : Controls)
        if (row.kind == ControlKind::Button)
            captions << QString::fromUtf8(row.caption);
    return captions;
}

} // namespace

frmTembrel::frmTembrel(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(Caption);
    setWindowIcon(QIcon(":/icon/tembrel.ico"));
    PlaceTwips(this, ClientLeft, ClientTop, ClientWidth, ClientHeight);

    // The result boxes repaint while runs go on. The classic style draws a box's frame with
    // a few lines, where the default style strokes an antialiased rounded one: a box then
    // repaints at less than half the cost.
    QStyle* boxStyle = QStyleFactory::create("Windows");
    if (boxStyle)
        boxStyle->setParent(this);

    InstallResultBoxAccessibility(); // before the first box: a screen reader may ask at once
    const QStringList boxTexts = TextsOfABox();
    std::optional<QFont> boxFont, buttonFont;
    QWidget* previous = nullptr;
    for (const ControlRow& row : Controls) {
        QWidget* control;
        if (row.kind == ControlKind::Button) {
            auto* button = new QPushButton(QString::fromUtf8(row.caption), this);
            button->setAutoDefault(false); // Enter presses the default button, wherever the focus is
            PlaceTwips(button, row.left, row.top, row.width, row.height);
            if (buttonFont) { // the buttons are all of one size too, and share one font
                button->setFont(*buttonFont);
            } else {
                FitButtonFont(button, Captions());
                buttonFont = button->font();
            }
            control = button;
        } else {
            auto* box = new QLineEdit(QString::fromUtf8(row.caption), this);
            if (boxStyle)
                box->setStyle(boxStyle);
            box->setReadOnly(true); // selectable and copyable, not editable
            PlaceTwips(box, row.left, row.top, row.width, row.height);
            if (boxFont) { // the boxes are all of one size: one fit serves them all
                box->setFont(*boxFont);
            } else {
                FitBoxFont(box, boxTexts);
                boxFont = box->font();
            }
            box->hide();
            control = box;
        }
        control->setObjectName(row.name);
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }

    cmdRunALL3 = findChild<QPushButton*>("cmdRunALL3");
    cmdLong = findChild<QPushButton*>("cmdLong");
    cmdShort = findChild<QPushButton*>("cmdShort");
    cmdVariant = findChild<QPushButton*>("cmdVariant");
    cmdStop = findChild<QPushButton*>("cmdStop");
    for (const TestRow& test : Tests)
        for (int role = 0; role < RoleCount; ++role) {
            StartFamily(boxes[static_cast<int>(test.test)][role], findChild<QLineEdit*>(test.boxFamily[role]));
            NameBox(Box(test.test, BoxRole(role), 0), test.test, BoxRole(role), 0);
        }

    cmdRunALL3->setDefault(true);
    connect(cmdRunALL3, &QPushButton::clicked, this, &frmTembrel::cmdRunALL3Clicked);
    connect(cmdLong, &QPushButton::clicked, this, &frmTembrel::cmdLongClicked);
    connect(cmdShort, &QPushButton::clicked, this, &frmTembrel::cmdShortClicked);
    connect(cmdVariant, &QPushButton::clicked, this, &frmTembrel::cmdVariantClicked);
    connect(cmdStop, &QPushButton::clicked, this, &frmTembrel::cmdStopClicked);
    cmdRunALL3->setFocus();

    runs.PrepareColumn = [this](TestKind test, std::int16_t column) { PrepareColumn(test, column); };
    runs.SetBoxText = [this](TestKind test, BoxRole role, std::int16_t column, const std::string& text) {
        SetBoxTextByNextUpdate(Box(test, role, column), QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    runs.ShowBox = [this](TestKind test, BoxRole role, std::int16_t column) { ::ShowBox(Box(test, role, column)); };
    runs.FocusEnd = [this](TestKind test, std::int16_t column) {
        EndPacingAndUpdateScreen(); // the run's last texts are on the screen before the focus moves
        // A screen reader says what the focus lands on: "&End", then the run's figure.
        cmdStop->setAccessibleDescription(QString("%1, run %2: %3")
                                              .arg(TestNames[int(test)])
                                              .arg(column + 1)
                                              .arg(Box(test, BoxRole::Elapse, column)->text()));
        cmdStop->setFocus();
    };
    runs.Pump = PumpWindowEvents;

    // Esc and the access keys are seen before any control: a button held down must not
    // swallow them.
    qApp->installEventFilter(this);

    ShowFailuresInMessageBox(Caption);
}

frmTembrel::~frmTembrel()
{
    SetFailureNotice(nullptr);
}

void frmTembrel::PrepareColumn(TestKind test, std::int16_t column)
{
    BoxFamily* families = boxes[static_cast<int>(test)];
    const float offset = static_cast<float>(MultiplyChecked(column, ColumnPitch));
    for (int role = 0; role < RoleCount; ++role) {
        QLineEdit* box = AddFamilyElement(families[role], column);
        NameBox(box, test, BoxRole(role), column);
        SetLeftTwips(box, LeftTwips(box) + offset);
    }
    const float nextColumnLeft = LeftTwips(Box(test, BoxRole::Start, column)) + static_cast<float>(ColumnPitch);
    if (nextColumnLeft > OuterWidthTwips(this)) {
        SetOuterWidthTwips(this, OuterWidthTwips(this) + static_cast<float>(ColumnPitch));
        FinishWindowUpdates(this); // the widened window is repainted before the run is timed
    }
}

QLineEdit* frmTembrel::Box(TestKind test, BoxRole role, std::int16_t column) const
{
    QLineEdit* box = column >= 0 && column < FamilySize
                         ? boxes[static_cast<int>(test)][static_cast<int>(role)].elements[column]
                         : nullptr;
    if (!box)
        ReportFailure("a result box of that column does not exist");
    return box;
}

QString frmTembrel::ResultsText() const
{
    QString text = "Test\tRun";
    for (const char* role : RoleNames)
        text += '\t' + QString(role);
    text += '\n';
    for (TestKind test : Bands)
        for (std::int16_t column = 0; column < FamilySize; ++column) {
            const QLineEdit* start = boxes[int(test)][int(BoxRole::Start)].elements[column];
            if (!start || start->isHidden())
                continue;
            text += QString("%1\t%2").arg(TestNames[int(test)]).arg(column + 1);
            for (BoxRole role : {BoxRole::Start, BoxRole::Stop, BoxRole::Elapse}) {
                QLineEdit* box = Box(test, role, column);
                text += '\t' + (box->isHidden() ? QString() : box->text());
            }
            text += '\n';
        }
    return text;
}

void frmTembrel::ClickTest(TestKind test)
{
    RunTest(runs, test, TestWorkloads[static_cast<int>(test)]);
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
        // Ctrl+C on a button copies every result; in a box, the box copies its selection.
        if (key->matches(QKeySequence::Copy) && qobject_cast<QPushButton*>(watched) && widget->window() == this) {
            QApplication::clipboard()->setText(ResultsText());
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

void frmTembrel::closeEvent(QCloseEvent*)
{
    // Never refused, and never returns: no interrupted run may go on, and no window that
    // a nested run still uses may be torn down under it.
    EndProgramNow(0);
}
