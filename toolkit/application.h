#pragma once

#include <memory>

class QApplication;
class QWidget;

// The application object, or one line on standard error and exit status 1 where there is
// no display to open a window on. Accessibility that cannot reach its bus is given up, at
// the start and later (accessibilitybus.h).
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Ends the program at once, from any depth of nested event handling: no code of the
// program's own runs afterwards.
[[noreturn]] void EndProgramNow(int status);

// Ends the program, with status 0, when another client destroys `window` on the window
// system: a window closed in a way that sends it no close request still ends the program.
void EndProgramWhenDestroyed(const QWidget* window);

// From now on, a failure is also shown in a message box, titled `title`, before the end;
// the window calls it before it builds itself.
void ShowFailuresInMessageBox(const char* title);
