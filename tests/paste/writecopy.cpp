// The window's copy as a spreadsheet would be given it, for the import test (test_paste.py):
// runs "&Run ALL 3" once, presses Ctrl+C on it as a user does, and writes what the clipboard
// then holds, its text to OUT.txt and its HTML to OUT.html, in UTF-8 (the text alone, and
// status 1, where it holds no HTML). In the locale of its
// environment, on the offscreen platform, whose clipboard is the program's own.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>

#include <cstdio>

#include "application.h"
#include "frmtembrel.h"
#include "modtime.h"

static bool Write(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: writecopy OUT (writes OUT.txt and OUT.html)\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    modTime::BindCount();
    auto application = StartApplication(argc, argv);
    int status = 1;
    {
        frmTembrel window;
        window.show();
        window.RunAllButton()->click(); // returns when the three runs have ended
        QKeyEvent ctrlC(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(window.RunAllButton(), &ctrlC);
        const QMimeData* copied = QApplication::clipboard()->mimeData();
        if (!copied || !copied->hasText())
            std::fprintf(stderr, "writecopy: the clipboard holds no text\n");
        else if (!Write(out + ".txt", copied->text()))
            std::fprintf(stderr, "writecopy: %s.txt could not be written\n", argv[1]);
        else if (!copied->hasHtml())
            std::fprintf(stderr, "writecopy: the clipboard holds no HTML\n");
        else if (!Write(out + ".html", copied->html()))
            std::fprintf(stderr, "writecopy: %s.html could not be written\n", argv[1]);
        else
            status = 0;
    }
    return status;
}
