#include "toolkit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QThread>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "failure.h"
#include "windowmessages.h"

static constexpr float TwipsPerInch = 1440.0f;
// Where the twips that were set are kept, so that they read back as they were set.
static constexpr const char* leftProperty = "leftTwips";
static constexpr const char* topProperty = "topTwips";
static constexpr const char* widthProperty = "widthTwips";
static constexpr const char* heightProperty = "heightTwips";
static constexpr const char* outerWidthProperty = "outerWidthTwips";
static constexpr const char* placeProperties[] = {leftProperty, topProperty, widthProperty, heightProperty};
static constexpr const char* indexProperty = "boxIndex";
// A box's own font, kept while it shows a text too wide for it in a smaller one.
static constexpr const char* ownFontProperty = "ownFont";

static QFont OwnFont(const QLineEdit* box)
{
    const QVariant own = box->property(ownFontProperty);
    return own.isValid() ? own.value<QFont>() : box->font();
}

static float TwipsPerPixel(const QWidget* widget)
{
    int dpi = widget->logicalDpiX();
    if (dpi <= 0)
        ReportFailure("the screen reports no resolution");
    return TwipsPerInch / static_cast<float>(dpi);
}

static int ToPixels(const QWidget* widget, float twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel(widget)));
}

static float ToTwips(const QWidget* widget, int pixels)
{
    return static_cast<float>(pixels) * TwipsPerPixel(widget);
}

// The twips value kept under `property`, if the pixels still match it; else the pixels.
static float HeldTwips(const QWidget* widget, const char* property, int pixels)
{
    QVariant held = widget->property(property);
    if (held.isValid() && ToPixels(widget, held.toFloat()) == pixels)
        return held.toFloat();
    return ToTwips(widget, pixels);
}

float LeftTwips(const QWidget* widget)
{
    return HeldTwips(widget, leftProperty, widget->x());
}

void SetLeftTwips(QWidget* widget, float left)
{
    widget->setProperty(leftProperty, left);
    widget->move(ToPixels(widget, left), widget->y());
}

float TopTwips(const QWidget* widget)
{
    return HeldTwips(widget, topProperty, widget->y());
}

float WidthTwips(const QWidget* widget)
{
    return HeldTwips(widget, widthProperty, widget->width());
}

float HeightTwips(const QWidget* widget)
{
    return HeldTwips(widget, heightProperty, widget->height());
}

void PlaceTwips(QWidget* widget, float left, float top, float width, float height)
{
    widget->setGeometry(ToPixels(widget, left), ToPixels(widget, top), ToPixels(widget, width),
                        ToPixels(widget, height));
    widget->setProperty(leftProperty, left);
    widget->setProperty(topProperty, top);
    widget->setProperty(widthProperty, width);
    widget->setProperty(heightProperty, height);
    if (widget->isWindow()) // the window's size is the program's: not resized or maximised by the user
        widget->setFixedSize(widget->size());
}

static int FramePixels(const QWidget* window)
{
    int frame = window->frameGeometry().width() - window->geometry().width();
    return frame > 0 ? frame : 0;
}

float OuterWidthTwips(const QWidget* window)
{
    return HeldTwips(window, outerWidthProperty, window->width() + FramePixels(window));
}

void SetOuterWidthTwips(QWidget* window, float width)
{
    int clientWidth = ToPixels(window, width) - FramePixels(window);
    if (clientWidth <= 0)
        ReportFailure("the window cannot be given that width");
    window->setProperty(outerWidthProperty, width);
    window->setFixedWidth(clientWidth);
}

void StartFamily(BoxFamily& family, QLineEdit* first)
{
    if (!first)
        ReportFailure("a box family has no element 0");
    first->setProperty(indexProperty, 0);
    family.elements[0] = first;
}

QLineEdit* AddFamilyElement(BoxFamily& family, int index)
{
    QLineEdit* first = family.elements[0];
    if (index <= 0 || index >= FamilySize || !first || family.elements[index])
        ReportFailure("a text box cannot be added to its family at that index");
    // A new element starts empty: element 0's text would be a stale result.
    auto* element = new QLineEdit(first->parentWidget());
    element->setObjectName(first->objectName());
    element->setProperty(indexProperty, index);
    if (first->testAttribute(Qt::WA_SetStyle))
        element->setStyle(first->style());
    element->setFont(OwnFont(first));
    element->setAlignment(first->alignment());
    element->setTextMargins(first->textMargins());
    element->setReadOnly(first->isReadOnly());
    element->setFocusPolicy(first->focusPolicy());
    element->setGeometry(first->geometry());
    for (const char* property : placeProperties)
        element->setProperty(property, first->property(property));
    element->hide();
    family.elements[index] = element;
    return element;
}

QLineEdit* FindFamilyElement(const QWidget* window, const QString& name, int index)
{
    for (QLineEdit* box : window->findChildren<QLineEdit*>(name, Qt::FindDirectChildrenOnly))
        if (QVariant held = box->property(indexProperty); held.isValid() && held.toInt() == index)
            return box;
    return nullptr;
}

// The largest pixel size, from `font`'s own downwards, at which `fits` holds; none where not
// even one pixel does.
template <typename Fits>
static std::optional<QFont> LargestFitting(QFont font, Fits fits)
{
    for (int size = QFontInfo(font).pixelSize(); size >= 1; --size) {
        font.setPixelSize(size);
        if (fits(font))
            return font;
    }
    return std::nullopt;
}

// Where none fits, the control is too small for its texts at this screen resolution, and no
// font would show them whole.
template <typename Fits>
static void FitFont(QWidget* control, Fits fits)
{
    std::optional<QFont> font = LargestFitting(control->font(), fits);
    if (!font)
        ReportFailure("the window's texts do not fit its controls at this screen resolution");
    control->setFont(*font);
}

// Where QLineEdit draws its line: inside the frame and the text margins, with a margin of
// its own of 2 pixels at either side.
struct BoxLine {
    qreal width;
    int height;
};

static BoxLine LineOf(const QLineEdit* box)
{
    constexpr int LineEditMargin = 2;
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box) : 0;
    const QRect contents =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box).marginsRemoved(box->textMargins());
    return {static_cast<qreal>(contents.width() - 2 * LineEditMargin), contents.height()};
}

static bool ShowsWhole(const BoxLine& line, const QFontMetricsF& metrics, const QString& text)
{
    return std::ceil(metrics.horizontalAdvance(text)) < line.width;
}

void FitBoxFont(QLineEdit* box, const QStringList& texts)
{
    const BoxLine line = LineOf(box);
    // Sizes are tried on the text widest in the box's own font; the size found must then
    // show every text.
    const QFontMetricsF own(box->font());
    QString widest;
    for (const QString& text : texts)
        if (own.horizontalAdvance(text) > own.horizontalAdvance(widest))
            widest = text;
    FitFont(box, [&](const QFont& font) {
        QFontMetricsF metrics(font);
        if (metrics.height() > line.height || !ShowsWhole(line, metrics, widest))
            return false;
        for (const QString& text : texts)
            if (!ShowsWhole(line, metrics, text))
                return false;
        return true;
    });
}

void FitButtonFont(QPushButton* button, const QStringList& captions)
{
    // The platform's margin between caption and frame, at either side.
    const QStyle* style = button->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                             + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    FitFont(button, [&](const QFont& font) {
        QFontMetrics metrics(font);
        for (const QString& caption : captions)
            if (metrics.size(Qt::TextShowMnemonic, caption).width() + margins > button->width())
                return false;
        return true;
    });
}

// A run pumps every 20 µs to 200 µs, and a new progress text comes every tenth pump:
// repainting it each time, and telling a screen reader each time, would cost more than
// the counting it reports. So while the pumps of a run follow each other, texts and the
// windows' repaint requests wait, and the screen is brought up to date once an interval
// has passed or when the program next waits for events. The same watch notes the
// exposure by which the window system confirms a window's new size.
namespace {

class EventWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* receiver, QEvent* event) override;
};

struct WaitingText {
    QPointer<QLineEdit> box;
    QString text;
};

QPointer<EventWatch> eventWatch;
bool pumpingInRun = false;     // from a pump until the program waits for events again
bool updatingScreen = false;   // inside UpdateScreen, whose own repaint request goes through
QElapsedTimer sinceUpdate;     // since the first pump, then since the screen was brought up to date
std::vector<QPointer<QObject>> heldRepaints; // the windows whose repaint requests wait
std::vector<WaitingText> waitingTexts;
QPointer<QWindow> awaitedExposure; // the window whose new size the window system is to expose
bool exposed = false;

bool UpdateDue()
{
    return sinceUpdate.elapsed() >= ScreenUpdateIntervalMs;
}

// The whole text, shown from its beginning. A text wider than the box's own font shows
// (a figure of a run held up for many minutes, say) is shown in the largest smaller size
// that shows it whole, in that box alone, until a text comes that its own font shows.
void ApplyText(QLineEdit* box, const QString& text)
{
    const QFont own = OwnFont(box);
    QFont font = own;
    const BoxLine line = LineOf(box);
    if (!ShowsWhole(line, QFontMetricsF(own), text)) {
        const QFont smallest = [&] {
            QFont onePixel = own;
            onePixel.setPixelSize(1);
            return onePixel;
        }();
        font = LargestFitting(own, [&](const QFont& tried) { return ShowsWhole(line, QFontMetricsF(tried), text); })
                   .value_or(smallest);
    }
    box->setProperty(ownFontProperty, font == own ? QVariant() : QVariant::fromValue(own));
    if (font != box->font())
        box->setFont(font);
    box->setText(text);
    box->setCursorPosition(0);
}

void ApplyWaitingText(std::vector<WaitingText>::iterator waiting)
{
    if (QLineEdit* box = waiting->box)
        ApplyText(box, waiting->text);
}

std::vector<WaitingText>::iterator WaitingTextOf(QLineEdit* box)
{
    return std::find_if(waitingTexts.begin(), waitingTexts.end(),
                        [box](const WaitingText& waiting) { return waiting.box == box; });
}

void HoldRepaint(QObject* window)
{
    if (std::find(heldRepaints.begin(), heldRepaints.end(), window) == heldRepaints.end())
        heldRepaints.emplace_back(window);
}

void UpdateScreen()
{
    updatingScreen = true;
    for (auto waiting = waitingTexts.begin(); waiting != waitingTexts.end(); ++waiting) {
        ApplyWaitingText(waiting);
        if (waiting->box)
            HoldRepaint(waiting->box->window());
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

bool EventWatch::eventFilter(QObject* receiver, QEvent* event)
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

void WatchEvents()
{
    if (eventWatch)
        return;
    eventWatch = new EventWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(eventWatch);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, eventWatch, [] {
        BringBoxesUpToDate();
    });
}

} // namespace

void BringBoxesUpToDate()
{
    pumpingInRun = false;
    UpdateScreen();
}

void SetBoxText(QLineEdit* box, const QString& text)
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
    ApplyText(box, text);
}

void ShowBox(QLineEdit* box)
{
    if (auto waiting = WaitingTextOf(box); waiting != waitingTexts.end()) {
        ApplyWaitingText(waiting);
        waitingTexts.erase(waiting);
    }
    box->show();
}

void PumpWindowEvents()
{
    WatchEvents();
    if (!pumpingInRun) {
        pumpingInRun = true;
        sinceUpdate.start();
    }
    // Every pending event is handled; where the window system has no message waiting,
    // that is only the events the program posted to itself.
    if (WindowMessagesMayWait())
        QCoreApplication::processEvents();
    else
        QCoreApplication::sendPostedEvents();
    if ((!heldRepaints.empty() || !waitingTexts.empty()) && UpdateDue())
        UpdateScreen();
}

void FinishWindowUpdates(QWidget* window)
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

void EndProgramNow(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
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
        std::fprintf(stderr, "tembrel: no display to open the window on (DISPLAY is not set)\n");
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
    QtMessageHandler previous = qInstallMessageHandler(QuietUntilStarted);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    return application;
}

static const char* messageBoxTitle = "";

static void FailureMessageBox(const char* what)
{
    QMessageBox::critical(nullptr, QString::fromUtf8(messageBoxTitle), QString::fromLocal8Bit(what));
}

void ShowFailuresInMessageBox(const char* title)
{
    messageBoxTitle = title;
    SetFailureNotice(FailureMessageBox);
}
