#include "toolkit.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "failure.h"

static constexpr float TwipsPerInch = 1440.0f;
// Where the twips that were set are kept, so that they read back as they were set.
static constexpr const char* leftProperty = "leftTwips";
static constexpr const char* topProperty = "topTwips";
static constexpr const char* widthProperty = "widthTwips";
static constexpr const char* heightProperty = "heightTwips";
static constexpr const char* outerWidthProperty = "outerWidthTwips";
static constexpr const char* placeProperties[] = {leftProperty, topProperty, widthProperty, heightProperty};
static constexpr const char* indexProperty = "boxIndex";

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
    element->setFont(first->font());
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

// The largest pixel size, from the control's own font downwards, at which `fits` holds; the
// smallest tried where none does.
template <typename Fits>
static void FitFont(QWidget* control, Fits fits)
{
    constexpr int SmallestPixelSize = 6;
    QFont font = control->font();
    int size = QFontInfo(font).pixelSize();
    for (; size > SmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (fits(font))
            break;
    }
    font.setPixelSize(size);
    control->setFont(font);
}

void FitBoxFont(QLineEdit* box, const QStringList& texts)
{
    // Where QLineEdit draws its line: inside the frame and the text margins, with a margin
    // of its own of 2 pixels at either side.
    constexpr int LineEditMargin = 2;
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box) : 0;
    const QRect contents =
        box->style()->subElementRect(QStyle::SE_LineEditContents, &frame, box).marginsRemoved(box->textMargins());
    const qreal width = contents.width() - 2 * LineEditMargin;
    auto fitsWidth = [&](const QFontMetricsF& metrics, const QString& text) {
        return std::ceil(metrics.horizontalAdvance(text)) < width;
    };
    // Sizes are tried on the text widest in the box's own font; the size found must then
    // show every text.
    const QFontMetricsF own(box->font());
    QString widest;
    for (const QString& text : texts)
        if (own.horizontalAdvance(text) > own.horizontalAdvance(widest))
            widest = text;
    FitFont(box, [&](const QFont& font) {
        QFontMetricsF metrics(font);
        if (metrics.height() > contents.height() || !fitsWidth(metrics, widest))
            return false;
        for (const QString& text : texts)
            if (!fitsWidth(metrics, text))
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

void PumpWindowEvents()
{
    QCoreApplication::processEvents();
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
