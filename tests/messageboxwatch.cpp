// Linked into every QtTest executable (tests/CMakeLists.txt). A message box that shows in
// the test process itself waits for a click that never comes: the program's failure notice
// (toolkit/application.cpp) would hold the test until its time limit. Seen as it shows,
// the box fails the test function with its title and text and ends the process, which so
// fails at once and says why (ran-to-its-end.sh: it did not run to its end). A child
// process that a test forks (childprocess.h) answers its own message boxes, as a user
// would (messageboxes.h); there the watch does nothing.

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

const pid_t testProcess = getpid(); // before any test forks

class MessageBoxWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = event->type() == QEvent::Show ? qobject_cast<QMessageBox*>(watched) : nullptr;
        if (box && getpid() == testProcess) {
            const QByteArray shown = ("a message box showed, which no one clicks in a test: " + box->windowTitle()
                                      + "|" + box->text()).toUtf8();
            QTest::qFail(shown.constData(), __FILE__, __LINE__);
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        }
        return false;
    }
};

void WatchForMessageBoxes()
{
    QCoreApplication::instance()->installEventFilter(new MessageBoxWatch(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForMessageBoxes)
