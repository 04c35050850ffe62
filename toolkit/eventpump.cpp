#include "eventpump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <utility>
#include <vector>

#include "fontfit.h"
#include "windowmessages.h"

// Repainting the progress text at every one of a run's texts, and telling a screen reader
// each time, would cost more than the counting it reports. So while the pumps of a run
// follow each other, texts and the windows' repaint requests wait, and the screen is
// brought up to date once an interval has passed or when the program next waits for
// events. The same watch on the events notes the exposure by which the window system
// confirms a window's new size.
namespace {

class ScreenPacing;

// Qt's way of seeing every event before its receiver does.
class EventWatch : public QObject {
public:
    EventWatch(ScreenPacing& pacing, QObject* parent)
        : QObject(parent), pacing(pacing)
    {
    }
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    ScreenPacing& pacing;
};

struct WaitingText {
    QPointer<QLineEdit> box;
    QString text;
};

class ScreenPacing {
public:
    void PumpEvents();
    void SetTextByNextUpdate(QLineEdit* box, const QString& text);
    void ShowWithItsText(QLineEdit* box);
    void EndPacingAndUpdateScreen();
    void FinishUpdatesOf(QWidget* window);
    // Notes the exposure awaited, and holds a window's repaint request in a run: true if
    // the event waits.
    bool HoldsEvent(QObject* receiver, const QEvent* event);

private:
    void WatchEvents();
    bool UpdateDue() const;
    std::vector<WaitingText>::iterator WaitingTextOf(QLineEdit* box);
    void HoldRepaint(QObject* window);
    void UpdateScreen();

    QPointer<EventWatch> eventWatch;
    bool pumpingInRun = false;   // from a pump until the program waits for events again
    bool updatingScreen = false; // inside UpdateScreen, whose own repaint request goes through
    QElapsedTimer sinceUpdate;   // since the first pump, then since the screen was brought up to date
    std::vector<QPointer<QObject>> heldRepaints; // the windows whose repaint requests wait
    std::vector<WaitingText> waitingTexts;
    QPointer<QWindow> awaitedExposure; // the window whose new size the window system is to expose
    bool exposed = false;
};

ScreenPacing screenPacing; // the program's one

bool EventWatch::eventFilter(QObject* receiver, QEvent* event)
{
    return pacing.HoldsEvent(receiver, event);
}

void ApplyWaitingText(const WaitingText& waiting)
{
    if (QLineEdit* box = waiting.box)
        SetWholeText(box, waiting.text);
}

bool ScreenPacing::UpdateDue() const
{
    return sinceUpdate.elapsed() >= ScreenUpdateIntervalMs;
}

std::vector<WaitingText>::iterator ScreenPacing::WaitingTextOf(QLineEdit* box)
{
    return std::find_if(waitingTexts.begin(), waitingTexts.end(),
                        [box](const WaitingText& waiting) { return waiting.box == box; });
}

void ScreenPacing::HoldRepaint(QObject* window)
{
    if (std::find(heldRepaints.begin(), heldRepaints.end(), window) == heldRepaints.end())
        heldRepaints.emplace_back(window);
}

void ScreenPacing::UpdateScreen()
{
    updatingScreen = true;
    for (const WaitingText& waiting : waitingTexts) {
        ApplyWaitingText(waiting);
        if (waiting.box)
            HoldRepaint(waiting.box->window());
    }
    waitingTexts.clear();
    for (QObject* window : std::exchange(heldRepaints, {}))
        if (window) {
            QEvent request(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window, &request);
        }
    sinceUpdate.start();
    updatingScreen = false;
}

bool ScreenPacing::HoldsEvent(QObject* receiver, const QEvent* event)
{
    if (event->type() == QEvent::Expose && receiver == awaitedExposure)
        exposed = true;
    if (event->type() != QEvent::UpdateRequest || !pumpingInRun || updatingScreen)
        return false;
    HoldRepaint(receiver);
    if (UpdateDue())
        UpdateScreen(); // with the texts that wait
    return true;
}

void ScreenPacing::WatchEvents()
{
    if (eventWatch)
        return;
    eventWatch = new EventWatch(*this, QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(eventWatch);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, eventWatch,
                     [this] { EndPacingAndUpdateScreen(); });
}

void ScreenPacing::EndPacingAndUpdateScreen()
{
    pumpingInRun = false;
    UpdateScreen();
}

void ScreenPacing::SetTextByNextUpdate(QLineEdit* box, const QString& text)
{
    auto waiting = WaitingTextOf(box);
    if (pumpingInRun) {
        if (waiting == waitingTexts.end())
            waitingTexts.push_back({box, text});
        else
            waiting->text = text;
        return;
    }
    if (waiting != waitingTexts.end())
        waitingTexts.erase(waiting);
    SetWholeText(box, text);
}

void ScreenPacing::ShowWithItsText(QLineEdit* box)
{
    if (auto waiting = WaitingTextOf(box); waiting != waitingTexts.end()) {
        ApplyWaitingText(*waiting);
        waitingTexts.erase(waiting);
    }
    box->show();
}

void ScreenPacing::PumpEvents()
{
    WatchEvents();
    if (!pumpingInRun) {
        pumpingInRun = true;
        sinceUpdate.start();
    }
    // Every pending event is handled; where the window system has no message waiting but
    // the toolkit's notice of them, that is only the events the program posted to itself.
    if (TakeWaitingMessages() == WaitingMessages::Messages)
        QCoreApplication::processEvents();
    else
        QCoreApplication::sendPostedEvents();
    if ((!heldRepaints.empty() || !waitingTexts.empty()) && UpdateDue())
        UpdateScreen();
}

void ScreenPacing::FinishUpdatesOf(QWidget* window)
{
    WatchEvents();
    // Input and timers wait for the next pump, so no command runs in the middle of this.
    constexpr auto windowSystemOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                      | QEventLoop::X11ExcludeTimers;
    const bool wasPumping = std::exchange(pumpingInRun, false);
    awaitedExposure = window->windowHandle();
    exposed = false;
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(windowSystemOnly);
    // A window that is not on the screen (minimised, say) is not exposed anew.
    while (!exposed && awaitedExposure && awaitedExposure->isExposed() && waited.elapsed() < FinishUpdatesLimitMs) {
        QThread::usleep(100);
        QCoreApplication::processEvents(windowSystemOnly);
    }
    QCoreApplication::processEvents(windowSystemOnly);
    awaitedExposure = nullptr;
    UpdateScreen();
    pumpingInRun = wasPumping;
}

} // namespace

void PumpWindowEvents()
{
    screenPacing.PumpEvents();
}

void SetBoxTextByNextUpdate(QLineEdit* box, const QString& text)
{
    screenPacing.SetTextByNextUpdate(box, text);
}

void ShowBox(QLineEdit* box)
{
    screenPacing.ShowWithItsText(box);
}

void EndPacingAndUpdateScreen()
{
    screenPacing.EndPacingAndUpdateScreen();
}

void FinishWindowUpdates(QWidget* window)
{
    screenPacing.FinishUpdatesOf(window);
}
