/*
 * Converts widget positions and sizes between twips and whole pixels, using the widget's logical
 * DPI on the axis concerned. Setters round to pixels for Qt and also keep the requested float as a
 * dynamic property on the widget. Getters start from the current pixels and return the kept float
 * only while it still rounds to them, so a widget changed elsewhere reports its real place without
 * anyone having to clear the property.
 */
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

// Across (left edges, widths) goes by the resolution across, down by the one down.
enum class Axis { Across, Down };

static float TwipsPerPixel(const QWidget* widget, Axis axis)
{
    int dpi = axis == Axis::Across ? widget->logicalDpiX() : widget->logicalDpiY();
    if (dpi <= 0)
        ReportFailure("the screen reports no resolution");
    return TwipsPerInch / static_cast<float>(dpi);
}

static int ToPixels(const QWidget* widget, Axis axis, float twips)
{
    // Rounds to the nearest pixel, halves away from zero: at 96 DPI a pixel is 15 twips, so 100
    // twips (6.67 pixels) become 7.
    return static_cast<int>(std::lround(twips / TwipsPerPixel(widget, axis)));
}

static float ToTwips(const QWidget* widget, Axis axis, int pixels)
{
    return static_cast<float>(pixels) * TwipsPerPixel(widget, axis);
}

// The twips value kept under `property`, if the pixels still match it; else the pixels.
static float HeldTwips(const QWidget* widget, const char* property, Axis axis, int pixels)
{
    QVariant held = widget->property(property);
    // With 100 twips held and 7 pixels shown, this gives 100 where converting back would give 105.
    // At 8 pixels the held value no longer matches and 120 is returned.
    if (held.isValid() && ToPixels(widget, axis, held.toFloat()) == pixels)
        return held.toFloat();
    return ToTwips(widget, axis, pixels);
}

float LeftTwips(const QWidget* widget)
{
    return HeldTwips(widget, leftProperty, Axis::Across, widget->x());
}

void SetLeftTwips(QWidget* widget, float left)
{
    widget->setProperty(leftProperty, left);
    widget->move(ToPixels(widget, Axis::Across, left), widget->y());
}

float TopTwips(const QWidget* widget)
{
    return HeldTwips(widget, topProperty, Axis::Down, widget->y());
}

float WidthTwips(const QWidget* widget)
{
    return HeldTwips(widget, widthProperty, Axis::Across, widget->width());
}

float HeightTwips(const QWidget* widget)
{
    return HeldTwips(widget, heightProperty, Axis::Down, widget->height());
}

void PlaceTwips(QWidget* widget, float left, float top, float width, float height)
{
    widget->setGeometry(ToPixels(widget, Axis::Across, left), ToPixels(widget, Axis::Down, top),
                        ToPixels(widget, Axis::Across, width), ToPixels(widget, Axis::Down, height));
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
    // A property the original lacks comes back as an invalid QVariant, and setting that removes
    // the copy's own, so no older value stays behind.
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
    return HeldTwips(window, outerWidthProperty, Axis::Across, window->width() + FramePixels(window));
}

void SetOuterWidthTwips(QWidget* window, float width)
{
    // At 96 DPI, 4800 twips are 320 pixels; a 16-pixel frame leaves 304 for the client area.
    // OuterWidthTwips adds the frame again, so the held 4800 matches only while the reported frame
    // stays the same.
    int clientWidth = ToPixels(window, Axis::Across, width) - FramePixels(window);
    if (clientWidth <= 0)
        ReportFailure("the window cannot be given that width");
    window->setProperty(outerWidthProperty, width);
    window->setFixedWidth(clientWidth);
}
