#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>

#include "application.h"
#include "childprocess.h"
#include "frmtembrel.h"
#include "messageboxes.h"

// How the window fails to start, as a user sees it: the real cause on standard error and
// in a message box titled as the window, then exit status 1. Each row starts a child
// process with no application of this process's own: fonts and the screen are read afresh
// there, in the environment of the row.
class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir files;

    QString FileOf(const char* name, const QByteArray& text)
    {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

private slots:
    void shouldNameTheCauseInAMessageBox_data()
    {
        const QString noFonts = FileOf("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n");
        const QString screenAt24Dpi = FileOf("offscreen-24dpi.json", R"({"screens": [{"name": "Offscreen",
            "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 24, "logicalBaseDpi": 24, "dpr": 1}]})");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("openFileLimit"); // 0: as the test has it
        QTest::addColumn<QByteArray>("cause");
        QTest::newRow("no usable font") << "FONTCONFIG_FILE" << noFonts << 0
                                        << QByteArray("no usable font: the system's font configuration offers none");
        QTest::newRow("24 DPI") << "QT_QPA_PLATFORM" << "offscreen:configfile=" + screenAt24Dpi << 0
                                << QByteArray("the window's texts do not fit its controls at this screen resolution");
        QTest::newRow("every file open before the fonts are read")
            << "" << "" << 64
            << QByteArray("the fonts cannot be read: the program is at its limit of 64 open files (ulimit -n)");
    }

    void shouldNameTheCauseInAMessageBox()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(int, openFileLimit);
        QFETCH(QByteArray, cause);
#if defined(__SANITIZE_ADDRESS__)
        if (openFileLimit)
            QSKIP("the sanitizers' runtime opens files of its own (a pipe for each check of "
                  "memory), so at the limit it fails before the program can say why");
#endif
        const auto [status, errors] = RunInChild([&] {
            if (!variable.isEmpty())
                qputenv(variable.toLocal8Bit(), value.toLocal8Bit());
            if (openFileLimit) {
                rlimit limit{};
                getrlimit(RLIMIT_NOFILE, &limit);
                limit.rlim_cur = rlim_t(openFileLimit);
                if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                    _exit(3);
            }
            int argc = 1;
            char name[] = "tst_startup";
            char* argv[] = {name, nullptr};
            auto application = StartApplication(argc, argv);
            AnswerMessageBoxes();
            // The fonts are read when the window first asks for one.
            if (openFileLimit)
                while (open("/dev/null", O_RDONLY) >= 0) {
                }
            frmTembrel window;
            _exit(4);
        });
        QByteArray ours; // without what the libraries say on the way
        for (const QByteArray& line : errors.split('\n'))
            if (line.startsWith("tembrel: ") || line.startsWith("message box: "))
                ours += line + '\n';
        QCOMPARE(ours, "tembrel: " + cause + "\nmessage box: Integer versus Variant Tembrel|" + cause + '\n');
        QCOMPARE(status, 1);
    }
};

QTEST_APPLESS_MAIN(TestStartup)
#include "tst_startup.moc"
