#include "fontfit.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>

#include <cmath>
#include <optional>

#include "failure.h"

// A box's own font, kept while it shows a text too wide for it in a smaller one.
static constexpr const char* ownFontProperty = "ownFont";

QFont BoxOwnFont(const QLineEdit* box)
{
    const QVariant own = box->property(ownFontProperty);
    return own.isValid() ? own.value<QFont>() : box->font();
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

// Why no size of `font` fits. Where the system offers no font at all, none installed or
// none that could be read, Qt's font has no family, and no size to try. Otherwise the
// control is too small for its texts at this screen resolution, and no font would show
// them whole.
[[noreturn]] static void ReportNoFit(const QFont& font)
{
    if (!QFontInfo(font).family().isEmpty())
        ReportFailure("the window's texts do not fit its controls at this screen resolution");
    if (const long limit = OpenFileLimitReached())
        ReportFailure(QString("the fonts cannot be read: the program is at its limit of %1 open files (ulimit -n)")
                          .arg(limit)
                          .toLocal8Bit()
                          .constData());
    ReportFailure("no usable font: the system's font configuration offers none");
}

template <typename Fits>
static void FitFont(QWidget* control, Fits fits)
{
    std::optional<QFont> font = LargestFitting(control->font(), fits);
    if (!font)
        ReportNoFit(control->font());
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

// A figure of a run held up for many minutes, say, is wider than the box's own font shows.
void SetWholeText(QLineEdit* box, const QString& text)
{
    const QFont own = BoxOwnFont(box);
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
