#pragma once

// The event pump of a run (PumpWindowEvents), and the pacing of the screen's updates while
// the pumps of a run follow each other.

class QLineEdit;
class QString;
class QWidget;

// A run pumps the window's events every 20 µs to 200 µs and sets a progress text every
// tenth pump. While the pumps of a run follow each other, the screen is brought up to date
// at most once every ScreenUpdateIntervalMs (counted from the first pump): the windows'
// repaints and the texts set with SetBoxTextByNextUpdate wait until then, or until
// EndPacingAndUpdateScreen, or until the program waits for events again. A run long enough
// to watch shows its progress as it goes; a short one does not spend its time on repaints
// and screen-reader notices.
inline constexpr int ScreenUpdateIntervalMs = 50;

// Runs the handlers of all pending events, nested on the calling thread, and returns.
// Input and every event but the windows' repaint requests are delivered at each call.
void PumpWindowEvents();

// Sets a box's text, shown whole (see SetWholeText): at once, or, while the pumps of a run
// follow each other, with the next update of the screen. A later text for the same box
// replaces a waiting one.
void SetBoxTextByNextUpdate(QLineEdit* box, const QString& text);
// Makes a box visible, with the text last set for it.
void ShowBox(QLineEdit* box);
// Ends the pacing of the run: the texts that wait are applied and every window's waiting
// repaints are done, now, and from here on texts are set at once until the next pump.
void EndPacingAndUpdateScreen();

// Finishes what the window system still has to do for `window` after a change of its
// size: the size confirmed, the new area exposed and the window repainted. Delivers no
// user input, and gives up after FinishUpdatesLimitMs.
inline constexpr int FinishUpdatesLimitMs = 250;
void FinishWindowUpdates(QWidget* window);
