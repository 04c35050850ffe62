#include "twips.h"

#include <QVariant>
#include <QWidget>

#include <cmath>

#include "failure.h"

static constexpr float TwipsPerInch = 1440.0f;
// Where the twips that were set are kept, so that they read back as they were set.
static constexpr const char* leftProperty = "leftTwips";
static constexpr const char* topProperty = "topTwips";
static constexpr const char* widthProperty = "widthTwips";
static constexpr const char* heightProperty = "heightTwips";
static constexpr const char* outerWidthProperty = "outerWidthTwips";
static constexpr const char* placeProperties[] = {leftProperty, topProperty, widthProperty, heightProperty};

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

void CopyPlace(QWidget* copy, const QWidget* original)
{
    copy->setGeometry(original->geometry());
    for (const char* property : placeProperties)
        copy->setProperty(property, original->property(property));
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
