#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QtTest>

// The installed PNG icons, read by Qt's own decoders: the 16 and 32 px sizes are the very
// 16-colour images of the program's .ico, and every larger size repeats each pixel of one
// of them a whole number of times, so that no pixel is blurred.
static QImage InstalledIcon(int size)
{
    const QDir apps(QStringLiteral(STAGED_ICONS "/%1x%1/apps").arg(size));
    const QStringList pngs = apps.entryList({QStringLiteral("*.png")}, QDir::Files);
    if (pngs.size() != 1)
        return {};
    return QImage(apps.filePath(pngs.first())).convertToFormat(QImage::Format_ARGB32);
}

static QImage IcoImage(int index)
{
    QImageReader reader(QStringLiteral(TEMBREL_ICO));
    if (!reader.jumpToImage(index))
        return {};
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The first pixel of `large` that is not the pixel of `small` it should repeat, or "".
static QString FirstUnrepeatedPixel(const QImage& large, const QImage& small, int factor)
{
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            if (large.pixel(x, y) != small.pixel(x / factor, y / factor))
                return QStringLiteral("%1,%2: %3 instead of %4")
                    .arg(x).arg(y)
                    .arg(large.pixel(x, y), 8, 16, QChar('0'))
                    .arg(small.pixel(x / factor, y / factor), 8, 16, QChar('0'));
    return {};
}

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void shouldBeTheIcoImage_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("icoIndex");
        QTest::newRow("16 px, the 16 x 16 image") << 16 << 2;
        QTest::newRow("32 px, the 32 x 32 image in 16 colours") << 32 << 1;
    }

    void shouldBeTheIcoImage()
    {
        QFETCH(int, size);
        QFETCH(int, icoIndex);
        const QImage png = InstalledIcon(size);
        const QImage ico = IcoImage(icoIndex);
        QCOMPARE(png.size(), QSize(size, size));
        QCOMPARE(ico.size(), QSize(size, size));
        QCOMPARE(FirstUnrepeatedPixel(png, ico, 1), QString());
    }

    void shouldRepeatEachPixel_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("baseSize");
        QTest::newRow("48 px, 16 px three times") << 48 << 16;
        QTest::newRow("64 px, 32 px twice") << 64 << 32;
        QTest::newRow("128 px, 32 px four times") << 128 << 32;
        QTest::newRow("256 px, 32 px eight times") << 256 << 32;
    }

    void shouldRepeatEachPixel()
    {
        QFETCH(int, size);
        QFETCH(int, baseSize);
        const QImage png = InstalledIcon(size);
        QCOMPARE(png.size(), QSize(size, size));
        QCOMPARE(FirstUnrepeatedPixel(png, InstalledIcon(baseSize), size / baseSize), QString());
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
