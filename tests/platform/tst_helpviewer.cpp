#include "HelpViewer.h"
#include "ProcessSignals.h"
#include "TestMain.h"
#include "VisibleWindows.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

/// The help viewer with the real desktop tools (xdg-mime, xdg-open) on no particular desktop, in
/// folders of the test's own: its data folder holds the system's MIME database and only the test's
/// applications, which the test makes the default for Windows Help files where a case needs one.
class TestHelpViewer : public QObject {
    Q_OBJECT

    // No space in the folder's name: xdg-utils split their folder lists at white space.
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/vantrel-help-XXXXXX")};
    THelpViewer viewer_;

    static QList<QMessageBox*> Windows() {
        return VisibleWindows<QMessageBox>(QStringLiteral("HelpViewerMessage"));
    }

    /// A help file in a folder `folder` of the scratch folder; with the Windows Help signature if made.
    QString HelpFile(const QString& folder, bool made) {
        QDir(dir_.path()).mkpath(folder);
        const QString path = dir_.filePath(folder + QStringLiteral("/Vantrel.hlp"));
        if (made) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
            file.write(QByteArray("\x3f\x5f\x03\x00", 4) + QByteArray(60, '\0'));
        }
        return path;
    }

    /// Installs an application for Windows Help files running `command` on the file, and makes it the
    /// default for them.
    void MakeDefaultApplication(const QString& command) {
        const QString id = QStringLiteral("vantrel-test-help.desktop");
        QFile entry(dir_.filePath(QStringLiteral("share/applications/") + id));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Help reader\nExec=%1 %f\n"
                                   "MimeType=application/winhlp;\n")
                        .arg(command)
                        .toUtf8());
        entry.close();
        QFile associations(dir_.filePath(QStringLiteral("config/mimeapps.list")));
        QVERIFY(associations.open(QIODevice::WriteOnly));
        associations.write("[Default Applications]\napplication/winhlp=" + id.toUtf8() + "\n");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        for (const char* folder : {"share/applications", "config", "data"})
            QVERIFY(QDir(dir_.path()).mkpath(QString::fromLatin1(folder)));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), dir_.filePath(QStringLiteral("share/mime"))));
        qputenv("XDG_DATA_DIRS", dir_.filePath(QStringLiteral("share")).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
        // xdg-open hands files to desktop applications only where a display is named; the test's
        // applications need none.
        qputenv("DISPLAY", ":vantrel-test");
    }

    void cleanup() {
        viewer_.Quit();
        QTRY_COMPARE(Windows().size(), 0);
        // An installed application for the type opens it whether or not it was made the default.
        QFile::remove(dir_.filePath(QStringLiteral("config/mimeapps.list")));
        QFile::remove(dir_.filePath(QStringLiteral("share/applications/vantrel-test-help.desktop")));
    }

    void reportsInOneWindowOfItsOwnAsPlainText_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("result");
        const QString missing = QStringLiteral("Cannot open the help file\n");
        const QString nothing = QStringLiteral("No program on this computer shows Windows Help files "
                                               "(no application opens application/winhlp).");
        const QString noTools = QStringLiteral("No program on this computer shows Windows Help files "
                                               "(xdg-mime could not be run (");
        const QString failing = QStringLiteral("No program on this computer shows Windows Help files "
                                               "(xdg-open ended with exit status 4).");
        const QString none;
        QTest::newRow("missing") << "plain" << false << none << none << missing << false;
        QTest::newRow("missing, markup in the path") << "<b>x" << false << none << none << missing << false;
        QTest::newRow("no application for the type") << "plain" << true << none << none << nothing << true;
        QTest::newRow("no application, markup in the path")
            << "<i>y</i>" << true << none << none << nothing << true;
        QTest::newRow("desktop tools not installed")
            << "plain" << true << "/nonexistent" << none << noTools << true;
        QTest::newRow("the application fails") << "plain" << true << none << "/bin/false" << failing << true;
    }
    void reportsInOneWindowOfItsOwnAsPlainText() {
        QFETCH(QString, folder);
        QFETCH(bool, made);
        QFETCH(QString, path);
        QFETCH(QString, application);
        QFETCH(QString, expected);
        if (!application.isEmpty()) MakeDefaultApplication(application);
        QFETCH(bool, result);
        const QString helpFile = HelpFile(folder, made);
        const QByteArray oldPath = qgetenv("PATH");
        if (!path.isEmpty()) qputenv("PATH", path.toUtf8());
        for (int press = 0; press < 3; ++press)
            QCOMPARE(viewer_.ShowContents(helpFile), result);
        qputenv("PATH", oldPath);

        QTRY_COMPARE(Windows().size(), 1);
        QMessageBox* window = Windows()[0];
        QTRY_VERIFY2(window->text().contains(expected), qPrintable(window->text()));
        QVERIFY(window->text().contains(QLatin1Char('\n') + helpFile + QLatin1Char('\n')) ||
                window->text().endsWith(QLatin1Char('\n') + helpFile));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textFormat(), Qt::PlainText);
        QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
        QVERIFY(!window->isModal());
        // Every answer has arrived: still one window.
        QTest::qWait(300);
        QCOMPARE(Windows().size(), 1);
    }

    void anApplicationForTheTypeIsGivenTheFile() {
        const QString record = dir_.filePath(QStringLiteral("opened"));
        const QString reader = dir_.filePath(QStringLiteral("reader"));
        QFile script(reader);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(record).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        MakeDefaultApplication(reader);

        const QString helpFile = HelpFile(QStringLiteral("opened <b>x"), true);
        QVERIFY(viewer_.ShowContents(helpFile));
        const auto opened = [&record] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_COMPARE(opened(), helpFile);
        QTest::qWait(300);
        QVERIFY(Windows().isEmpty());
    }

    // The program ignores SIGPIPE and SIGXFSZ for itself; the application it starts must not inherit
    // that, or its writes to a closed pipe would fail where they end it elsewhere.
    void theApplicationGetsTheDefaultSignals() {
        GuardProcessSignals();
        const QString record = dir_.filePath(QStringLiteral("ignored"));
        const QString reader = dir_.filePath(QStringLiteral("reader"));
        QFile script(reader);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nsed -n 's/^SigIgn:\\s*//p' /proc/self/status > '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        MakeDefaultApplication(reader);
        QVERIFY(viewer_.ShowContents(HelpFile(QStringLiteral("signals"), true)));
        const auto written = [&record] {
            QFile file(record);
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        };
        QTRY_VERIFY(!written().isEmpty());
        bool read = false;
        const qulonglong ignored = written().toULongLong(&read, 16);
        QVERIFY(read);
        QCOMPARE(ignored & ((1ULL << (SIGPIPE - 1)) | (1ULL << (SIGXFSZ - 1))), 0ULL);
    }

    void oneWindowPerHelpFileWithTheNewestReport() {
        const QString first = HelpFile(QStringLiteral("first"), false);
        const QString second = HelpFile(QStringLiteral("second"), false);
        QVERIFY(!viewer_.ShowContents(first));
        QVERIFY(!viewer_.ShowContents(second));
        QTRY_COMPARE(Windows().size(), 2);

        QMessageBox* window = nullptr;
        for (QMessageBox* candidate : Windows())
            if (candidate->text().contains(first)) window = candidate;
        QVERIFY(window);
        HelpFile(QStringLiteral("first"), true);
        QVERIFY(viewer_.ShowContents(first));
        QTRY_VERIFY(
            window->text().contains(QStringLiteral("No program on this computer shows Windows Help files")));
        QCOMPARE(Windows().size(), 2);

        // Once the person closed it, the next request opens a new one.
        window->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(Windows().size(), 1);
        QVERIFY(viewer_.ShowContents(first));
        QTRY_COMPARE(Windows().size(), 2);
        QFile::remove(first);
    }
};

VANTREL_TEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
