#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "boxfamily.h"
#include "runtest.h"

class ClipboardCopy;
class QCloseEvent;
class QContextMenuEvent;
class QLineEdit;
class QMenu;
class QPushButton;

// The benchmark window: five buttons, and for each test a column of Start, Stop and
// Elapsed boxes per run, up to six, each 1560 twips right of the one before.
class frmTembrel : public QDialog {
    Q_OBJECT

public:
    explicit frmTembrel(QWidget* parent = nullptr);
    ~frmTembrel() override;

    // The distance between neighbouring result columns, and the step the window widens by.
    static constexpr std::int16_t ColumnPitch = 1560;

    // Adds result column `column` (1 to 5) of `test`, hidden, and widens the window by one
    // step when the column after it would begin past the window's outer width.
    void PrepareColumn(TestKind test, std::int16_t column);

    // The window's own controls, for whatever drives the window from outside: each test's
    // button, "&Run ALL 3", "&End", and a box of a result column, null until that column
    // has been added.
    QPushButton* TestButton(TestKind test) const;
    QPushButton* RunAllButton() const { return cmdRunALL3; }
    QPushButton* EndButton() const { return cmdStop; }
    QLineEdit* ResultBox(TestKind test, BoxRole role, int column) const;
    // The workload that a test's button runs.
    static Workload TestWorkload(TestKind test);

    // The run counters and the result-column operations that the runs use.
    RunWindow runs;

public slots:
    void cmdRunALL3Clicked();
    void cmdLongClicked();
    void cmdShortClicked();
    void cmdVariantClicked();
    void cmdStopClicked();
    void reject() override; // any other dismissal of the dialog presses "&End" too

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The window's tables, in frmtembrel.cpp: one row per test, by TestKind, and one per
    // button of no test. The constructor makes every control from them.
    struct ButtonRow;
    struct TestRow;
    static constexpr int CommandCount = 2;
    static const TestRow Tests[TestCount];
    static const ButtonRow Commands[CommandCount];

    void ClickTest(TestKind test);
    QLineEdit* Box(TestKind test, BoxRole role, std::int16_t column) const;
    // The results shown, the rows of a table, in three blocks with an empty row between them:
    // the program and the machine they come from; one row per run shown, band by band from
    // the top and run by run, its duration in microseconds and a note whether a run
    // interrupted it (a box not shown yet gives an empty cell, a run under way says so for
    // its figure); and a row per test with runs: how many the figures summarise, the
    // fastest, median and slowest, and the median as a multiple of Long Integer's, from its
    // finished runs that nothing interrupted, with a row of one sentence per test that says
    // which runs were left out and a warning where the runs spread.
    QList<QStringList> ResultRows() const;
    // Copies them as tab-separated text and as an HTML table.
    void CopyResults();

    QPushButton* cmdRunALL3 = nullptr;
    QPushButton* cmdLong = nullptr;
    QPushButton* cmdShort = nullptr;
    QPushButton* cmdVariant = nullptr;
    QPushButton* cmdStop = nullptr;
    QLineEdit* boxes[TestCount][RoleCount][RunsPerTest] = {}; // each a box family, by column
    // What the copy knows of each run, by test and column: its duration in microseconds
    // once it has finished (a run shown without one is under way), and whether a run
    // started inside it interrupted it.
    struct RunRecord {
        std::optional<std::int64_t> microseconds;
        bool interrupted = false;
    };
    RunRecord records[TestCount][RunsPerTest];
    QMenu* contextMenu = nullptr;
    ClipboardCopy* clipboardCopy = nullptr;
};
