#pragma once

#include <memory>

class QApplication;

// The application object, or one line on standard error and exit status 1 where there is
// no display to open a window on.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Ends the program at once, from any depth of nested event handling: no code of the
// program's own runs afterwards.
[[noreturn]] void EndProgramNow(int status);

// From now on, a failure is also shown in a message box, titled `title`, before the end;
// the window calls it before it builds itself.
void ShowFailuresInMessageBox(const char* title);
