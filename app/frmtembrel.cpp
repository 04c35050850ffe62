#include "frmtembrel.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include "checked.h"
#include "failure.h"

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

    QWidget* previous = nullptr;
    for (const ControlRow& row : Controls) {
        QWidget* control;
        if (row.kind == ControlKind::Button) {
            control = new QPushButton(QString::fromUtf8(row.caption), this);
        } else {
            control = new QLineEdit(QString::fromUtf8(row.caption), this);
            if (boxStyle)
                control->setStyle(boxStyle);
            control->hide();
        }
        control->setObjectName(row.name);
        PlaceTwips(control, row.left, row.top, row.width, row.height);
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
        for (int role = 0; role < RoleCount; ++role)
            StartFamily(boxes[static_cast<int>(test.test)][role], findChild<QLineEdit*>(test.boxFamily[role]));

    cmdRunALL3->setDefault(true);
    connect(cmdRunALL3, &QPushButton::clicked, this, &frmTembrel::cmdRunALL3Clicked);
    connect(cmdLong, &QPushButton::clicked, this, &frmTembrel::cmdLongClicked);
    connect(cmdShort, &QPushButton::clicked, this, &frmTembrel::cmdShortClicked);
    connect(cmdVariant, &QPushButton::clicked, this, &frmTembrel::cmdVariantClicked);
    connect(cmdStop, &QPushButton::clicked, this, &frmTembrel::cmdStopClicked);
    cmdRunALL3->setFocus();

    runs.PrepareColumn = [this](TestKind test, std::int16_t column) { PrepareColumn(test, column); };
    runs.SetBoxText = [this](TestKind test, BoxRole role, std::int16_t column, const std::string& text) {
        ::SetBoxText(Box(test, role, column), QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
    };
    runs.ShowBox = [this](TestKind test, BoxRole role, std::int16_t column) { ::ShowBox(Box(test, role, column)); };
    runs.FocusEnd = [this] {
        BringBoxesUpToDate(); // the run's last texts are on the screen before the focus moves
        cmdStop->setFocus();
    };
    runs.Pump = PumpWindowEvents;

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

void frmTembrel::closeEvent(QCloseEvent*)
{
    // Never refused, and never returns: no interrupted run may go on, and no window that
    // a nested run still uses may be torn down under it.
    EndProgramNow(0);
}
