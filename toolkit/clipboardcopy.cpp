#include "clipboardcopy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

#include "clipboardhandover.h"

bool ClipboardHoldsOurCopy()
{
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return OwnsX11Clipboard(x11->connection());
#endif
    return QGuiApplication::clipboard()->ownsClipboard();
}

// On X11 and on Windows; elsewhere the toolkit cannot tell (its offscreen platform owns
// nothing, under Wayland it owns what it offered), and a copy is taken for done.
static bool CopyLanded()
{
    const QString system = QGuiApplication::platformName();
    if (system != QLatin1String("xcb") && system != QLatin1String("windows"))
        return true;
    return ClipboardHoldsOurCopy();
}

ClipboardCopy::ClipboardCopy(QWidget* window, const QString& command)
    : QObject(window), window(window), command(command), retry(new QTimer(this))
{
    retry->setSingleShot(true);
    retry->setInterval(CopyRetryIntervalMs);
    connect(retry, &QTimer::timeout, this, &ClipboardCopy::Attempt);
}

void ClipboardCopy::Copy(const QString& copiedText, const QString& copiedHtml)
{
    if (report)
        report->hide(); // a report of an earlier copy no longer holds
    retry->stop();
    text = copiedText;
    html = copiedHtml;
    retriesLeft = CopyRetries;
    Attempt();
}

void ClipboardCopy::Attempt()
{
    // Where another program has the clipboard open, the toolkit's own try (Qt 6.4's: three,
    // 100 ms apart) would hold the window, and a run under way, for 300 ms.
    if (ClipboardOpensNow()) {
        auto* data = new QMimeData; // the clipboard's from here on
        data->setText(text);
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
        if (CopyLanded())
            return;
    }
    if (retriesLeft > 0) {
        --retriesLeft;
        retry->start();
        return;
    }
    if (!report) {
        report = new QMessageBox(QMessageBox::Warning, command,
                                 "Nothing was copied: another program holds the clipboard.", QMessageBox::Ok, window);
        report->setInformativeText("Copy again in a moment.");
        report->setWindowModality(Qt::NonModal);
    }
    report->show();
}
