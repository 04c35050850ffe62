#include "application.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "accessibilitybus.h"
#include "clipboardcopy.h"
#include "clipboardhandover.h"
#include "failure.h"
#include "windowmessages.h"
#include "x11events.h"

// The toolkit hands its clipboard on when the application object is torn down, which an
// immediate end never reaches. On X11 and on Windows, what the program copied is handed on
// here; elsewhere (Wayland) nothing keeps a client's clipboard once it has gone. A clipboard
// that another program has taken since stays theirs.
static void KeepCopiedTextAfterTheEnd()
{
    if (ClipboardHoldsOurCopy())
        HandOverClipboard(QGuiApplication::clipboard()->text().toStdString());
}

// The X11 hand-over may wait for a clipboard manager, up to its limit: the windows leave the
// screen first, where a window that stayed, taking no input, would look hung. (On Windows
// the hand-over waits for nothing.)
static void TakeWindowsOffTheScreen()
{
#if QT_CONFIG(xcb)
    std::vector<std::uint32_t> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() && window->isVisible()) // winId() would make a window not made yet
            shown.push_back(static_cast<std::uint32_t>(window->winId()));
    UnmapX11Windows(qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(), shown);
#endif
}

void EndProgramNow(int status)
{
    // The toolkit's window system, once it has one: none where it could not start.
    const QString system = QGuiApplication::instance() ? QGuiApplication::platformName() : QString();
    if (system == QLatin1String("xcb"))
        TakeWindowsOffTheScreen();
    if (system == QLatin1String("xcb") || system == QLatin1String("windows"))
        KeepCopiedTextAfterTheEnd();
    std::fflush(nullptr);
    std::_Exit(status);
}

namespace {
// Qt's way of seeing the window system's events before it handles them. Qt itself takes no
// notice of a top-level window destroyed from outside: the program would go on without one.
class DestructionWatch : public QAbstractNativeEventFilter {
public:
    explicit DestructionWatch(const QWidget* window) : window(window) {}
    bool nativeEventFilter(const QByteArray& eventType, void* event, qintptr*) override
    {
        if (window && eventType == "xcb_generic_event_t"
            && IsDestructionOf(event, static_cast<std::uint32_t>(window->internalWinId())))
            EndProgramNow(0);
        return false;
    }

private:
    QPointer<const QWidget> window;
};
} // namespace

// Under Wine, another X client's destruction of the window reaches the program as no
// message at all (windowmessages.h): the program looks four times a second whether Wine
// still holds the window's X window.
static void EndWhenWineDropsTheXWindow(const QWidget* window)
{
    if (!ShownByWineX11())
        return;
    auto* watch = new QTimer(QCoreApplication::instance());
    QObject::connect(watch, &QTimer::timeout, watch, [window = QPointer<const QWidget>(window)] {
        if (window && window->internalWinId() && !HoldsWineXWindow(window->internalWinId()))
            EndProgramNow(0);
    });
    watch->start(250);
}

void EndProgramWhenDestroyed(const QWidget* window)
{
    static DestructionWatch watch(window); // for the life of the program
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    EndWhenWineDropsTheXWindow(window);
}

// Qt ends with an abort and several lines when it cannot start; we say why in one line.
static QByteArray firstStartMessage;

static void QuietUntilStarted(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (firstStartMessage.isEmpty())
        firstStartMessage = message.section('\n', 0, 0).toLocal8Bit();
    if (type != QtFatalMsg)
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        std::fprintf(stderr, "tembrel: no display to open the window on (DISPLAY is not set): start it from a "
                             "graphical session, or run tembrel-bench for the workloads without a window\n");
    else
        std::fprintf(stderr, "tembrel: the window cannot be opened: %s\n", firstStartMessage.constData());
    EndProgramNow(1);
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv)
{
    // The window is small, and during a long run it repaints one box twenty times a second.
    // Sent through shared memory, every such repaint first waits for the X server to be
    // done with the last one, which doubles its cost; as a plain image request it waits
    // for nothing.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    GiveUpAccessibilityWithoutItsBus();
    QtMessageHandler previous = qInstallMessageHandler(QuietUntilStarted);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    GiveUpAccessibilityWhenItsBusStops();
    return application;
}

static const char* messageBoxTitle = "";

// Also with no usable font: the box's letters are then empty squares, but its title is the
// window manager's to draw, its text reaches a screen reader, and Enter dismisses it.
static void FailureMessageBox(const char* what)
{
    QMessageBox::critical(nullptr, QString::fromUtf8(messageBoxTitle), QString::fromLocal8Bit(what));
}

void ShowFailuresInMessageBox(const char* title)
{
    messageBoxTitle = title;
    SetFailureNotice(FailureMessageBox);
}
