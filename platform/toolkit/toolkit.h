#pragma once

#include <QStringList>

#include <memory>

class QApplication;
class QLineEdit;
class QPushButton;
class QWidget;

// Positions and sizes are in twips, 1440 to the inch, converted with the screen's logical
// DPI (15 twips a pixel at 96 DPI). A value that was set is held in single precision and
// reads back exactly, as long as the widget has not been moved by other means.
float LeftTwips(const QWidget* widget);
void SetLeftTwips(QWidget* widget, float left);
float TopTwips(const QWidget* widget);
float WidthTwips(const QWidget* widget);
float HeightTwips(const QWidget* widget);
void PlaceTwips(QWidget* widget, float left, float top, float width, float height);

// The window's outer width: its client width plus the frame that the window system
// reports (0 where it reports none).
float OuterWidthTwips(const QWidget* window);
void SetOuterWidthTwips(QWidget* window, float width);

// An indexed family of text boxes: element 0 is laid out with the window; elements 1 to
// 5 are added at run time with element 0's settings, hidden, and with no text.
inline constexpr int FamilySize = 6;
struct BoxFamily {
    QLineEdit* elements[FamilySize] = {};
};
// Makes `first` element 0 of the family; it must be laid out already.
void StartFamily(BoxFamily& family, QLineEdit* first);
QLineEdit* AddFamilyElement(BoxFamily& family, int index);
// Element `index` of the family called `name` in `window`, or null.
QLineEdit* FindFamilyElement(const QWidget* window, const QString& name, int index);

// Fonts that fit the controls as they are laid out, never larger than the platform's own:
// a box's font fits its height and shows whole each of `texts`, those it usually holds (a
// wider text set later comes in a smaller size, see SetBoxText); a button's font shows each
// of `captions` inside the platform's margins.
void FitBoxFont(QLineEdit* box, const QStringList& texts);
void FitButtonFont(QPushButton* button, const QStringList& captions);

// Runs the handlers of all pending events, nested on the calling thread, and returns.
// Input and every event but the windows' repaint requests are delivered at each call:
// while calls follow each other from inside a run, the screen is brought up to date at most once every
// ScreenUpdateIntervalMs (counted from the first call): the windows' repaints and the texts
// set with SetBoxText wait until then, or until BringBoxesUpToDate, or until the program
// waits for events again. A run long enough to watch shows its progress as it goes;
// a short one does not spend its time on repaints and screen-reader notices.
inline constexpr int ScreenUpdateIntervalMs = 50;
void PumpWindowEvents();

// Sets a box's text: at once, or, while the pumps of a run follow each other, with the
// next update of the screen. A later text for the same box replaces a waiting one. The
// text is always shown whole: one wider than the box's own font shows comes in the largest
// smaller size that shows it, until a text comes that fits the box's own font.
void SetBoxText(QLineEdit* box, const QString& text);
// Makes a box visible, with the text last set for it.
void ShowBox(QLineEdit* box);
// Applies the texts that wait and repaints what waits, now.
void BringBoxesUpToDate();

// Finishes what the window system still has to do for `window` after a change of its
// size: the size confirmed, the new area exposed and the window repainted. Delivers no
// user input, and gives up after FinishUpdatesLimitMs.
inline constexpr int FinishUpdatesLimitMs = 250;
void FinishWindowUpdates(QWidget* window);

// Ends the program at once, from any depth of nested event handling: no code of the
// program's own runs afterwards.
[[noreturn]] void EndProgramNow(int status);

// The application object, or one line on standard error and exit status 1 where there is
// no display to open a window on.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// While the window exists, a failure is also shown in a message box, titled `title`,
// before the end.
void ShowFailuresInMessageBox(const char* title);
