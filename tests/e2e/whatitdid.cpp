// Preloaded into the real program by the end-to-end tests (LD_PRELOAD), with the file to
// write to in TEMBREL_WHAT_IT_DID: a line for each thing the program does that a user
// could see or that lets a run go on, written at once with one write(2), so that nothing
// is lost when the program ends in the middle of a line of its own:
//
//   text NAME\tTEXT     a box's text set (NAME is the box's accessible name)
//   show NAME           a box made visible
//   pump                a pass of the event pump begins ...
//   pumped              ... and returns to the run that called it
//   ending WHAT (HOW)   an event that ends the program is on its way to the window or one
//                       of its widgets (Esc, Alt+E, a close), and how the toolkit sent it
//
// With TEMBREL_WHAT_IT_DID_STOP_AT set, the program stops itself (SIGSTOP) right after the
// first line that begins so, for the test to act on it at that moment and let it go on.
//
// Each call is handed on to Qt's own function, found by its symbol: if Qt no longer has
// one of them, the program ends at its first call with a line that names it.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>

namespace {

int LogFile()
{
    static const int file = [] {
        const char* path = std::getenv("TEMBREL_WHAT_IT_DID");
        return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    return file;
}

void Log(const QString& line)
{
    const QByteArray bytes = (line + '\n').toUtf8();
    if (LogFile() >= 0 && write(LogFile(), bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        std::_Exit(97);
    // The test that set TEMBREL_WHAT_IT_DID_STOP_AT acts on the program at that moment.
    static const QByteArray stopAt = qgetenv("TEMBREL_WHAT_IT_DID_STOP_AT");
    static bool stopped = false;
    if (!stopped && !stopAt.isEmpty() && bytes.startsWith(stopAt)) {
        stopped = true;
        raise(SIGSTOP);
    }
}

template <typename Function>
Function QtsOwn(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "whatitdid: Qt has no %s\n", symbol);
        std::_Exit(98);
    }
    return reinterpret_cast<Function>(found);
}

QString NameOf(const QWidget* widget)
{
    return widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
}

// What ends the program as it reaches the window or one of its widgets: Esc, Alt+E (the
// access key of "&End", delivered as a shortcut), or a close.
QString EndingIn(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        return "close";
    case QEvent::KeyPress:
        return static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape ? "Esc" : "";
    case QEvent::Shortcut:
        return static_cast<const QShortcutEvent*>(event)->key() == QKeySequence(Qt::ALT | Qt::Key_E) ? "Alt+E" : "";
    default:
        return {};
    }
}

// An event on its way to its receiver, by each of the ways the toolkit sends one from one
// of its libraries to another.
bool Deliver(const char* symbol, bool (*own)(QObject*, QEvent*), QObject* receiver, QEvent* event)
{
    if (const QString ending = EndingIn(event); !ending.isEmpty())
        Log(QString("ending %1 (%2 to %3)").arg(ending, symbol, receiver->metaObject()->className()));
    return own(receiver, event);
}

} // namespace

void QLineEdit::setText(const QString& text)
{
    using Own = void (*)(QLineEdit*, const QString&);
    static const Own own = QtsOwn<Own>("_ZN9QLineEdit7setTextERK7QString");
    Log(QString("text %1\t%2").arg(NameOf(this), text));
    own(this, text);
}

void QWidget::show()
{
    using Own = void (*)(QWidget*);
    static const Own own = QtsOwn<Own>("_ZN7QWidget4showEv");
    if (qobject_cast<QLineEdit*>(this))
        Log("show " + NameOf(this));
    own(this);
}

void QCoreApplication::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    using Own = void (*)(QEventLoop::ProcessEventsFlags);
    static const Own own = QtsOwn<Own>("_ZN16QCoreApplication13processEventsE6QFlagsIN10QEventLoop17ProcessEventsFlagEE");
    Log("pump");
    own(flags);
    Log("pumped");
}

using SendEvent = bool (*)(QObject*, QEvent*);

bool QCoreApplication::notifyInternal2(QObject* receiver, QEvent* event)
{
    static const auto own = QtsOwn<SendEvent>("_ZN16QCoreApplication15notifyInternal2EP7QObjectP6QEvent");
    return Deliver("notifyInternal2", own, receiver, event);
}

bool QCoreApplication::sendEvent(QObject* receiver, QEvent* event)
{
    static const auto own = QtsOwn<SendEvent>("_ZN16QCoreApplication9sendEventEP7QObjectP6QEvent");
    return Deliver("sendEvent", own, receiver, event);
}

bool QCoreApplication::sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    static const auto own = QtsOwn<SendEvent>("_ZN16QCoreApplication20sendSpontaneousEventEP7QObjectP6QEvent");
    return Deliver("sendSpontaneousEvent", own, receiver, event);
}

bool QCoreApplication::forwardEvent(QObject* receiver, QEvent* event, QEvent* originatingEvent)
{
    using Own = bool (*)(QObject*, QEvent*, QEvent*);
    static const auto own = QtsOwn<Own>("_ZN16QCoreApplication12forwardEventEP7QObjectP6QEventS3_");
    if (const QString ending = EndingIn(event); !ending.isEmpty())
        Log(QString("ending %1 (forwardEvent to %2)").arg(ending, receiver->metaObject()->className()));
    return own(receiver, event, originatingEvent);
}
