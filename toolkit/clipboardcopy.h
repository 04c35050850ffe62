#pragma once

#include <QObject>
#include <QString>

class QMessageBox;
class QTimer;
class QWidget;

// Whether what the program last put on the clipboard is still there, as the window system
// says: on X11 the server's owner of the clipboard, on Windows OLE's, elsewhere as the
// toolkit believes.
bool ClipboardHoldsOurCopy();

// Puts a text on the clipboard for a window's user, with the same as HTML beside it (which
// spreadsheets paste as cells without asking how to split it), and says so when the copy did
// not get there.
// Another program may hold the clipboard: on Windows one that has it open (a clipboard
// viewer, a remote desktop's clipboard sync); on X11 one that took it between the key press
// that asked for the copy and the copy, which the server then refuses as the older of the
// two. The copy is then tried again every CopyRetryIntervalMs, up to
// CopyRetries times, as .NET's Clipboard.SetDataObject does by default: such a program
// lets go within milliseconds, and a second is still an answer to the key. A copy that
// never got there is reported in a message box over the window, titled with the command's
// name; a screen reader reads it as an alert. The box shows and returns at once: the copy
// may have come in the pump of a run under way, which must not wait on it.
class ClipboardCopy : public QObject {
public:
    static constexpr int CopyRetries = 10;
    static constexpr int CopyRetryIntervalMs = 100;

    ClipboardCopy(QWidget* window, const QString& command);
    // Copies `text` and `html`, in place of any copy still being tried.
    void Copy(const QString& text, const QString& html);

private:
    void Attempt();

    QWidget* window;
    QString command;
    QString text;
    QString html;
    int retriesLeft = 0;
    QTimer* retry;
    QMessageBox* report = nullptr; // made at the first copy that fails
};
