#include "platform/HelpViewer.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

/// The help viewer with the real desktop tools (xdg-mime) in a desktop that knows no application for
/// any type: its own data folder holds the system's MIME database and no applications.
class TestHelpViewer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    THelpViewer viewer_;

    static QList<QMessageBox*> Windows() {
        QList<QMessageBox*> found;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("HelpViewerMessage") && widget->isVisible())
                found << qobject_cast<QMessageBox*>(widget);
        return found;
    }

    static QString Text(QMessageBox* window) {
        return window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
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

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("share")));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), dir_.filePath(QStringLiteral("share/mime"))));
        qputenv("XDG_DATA_DIRS", dir_.filePath(QStringLiteral("share")).toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");
    }

    void cleanup() {
        viewer_.Quit();
        QTRY_COMPARE(Windows().size(), 0);
    }

    void reportsInOneWindowOfItsOwnAsPlainText_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("made");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("result");
        const QString missing = QStringLiteral("Cannot open the help file\n");
        const QString nothing = QStringLiteral("No program on this computer shows Windows Help files "
                                               "(no application opens application/winhlp).");
        const QString noTools = QStringLiteral("No program on this computer shows Windows Help files "
                                               "(xdg-mime could not be run (");
        QTest::newRow("missing") << "plain" << false << QString() << missing << false;
        QTest::newRow("missing, markup in the path") << "<b>x" << false << QString() << missing << false;
        QTest::newRow("no application for the type") << "plain" << true << QString() << nothing << true;
        QTest::newRow("no application, markup in the path")
            << "<i>y</i>" << true << QString() << nothing << true;
        QTest::newRow("desktop tools not installed") << "plain" << true << "/nonexistent" << noTools << true;
    }
    void reportsInOneWindowOfItsOwnAsPlainText() {
        QFETCH(QString, folder);
        QFETCH(bool, made);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QFETCH(bool, result);
        const QString helpFile = HelpFile(folder, made);
        const QByteArray oldPath = qgetenv("PATH");
        if (!path.isEmpty()) qputenv("PATH", path.toUtf8());
        for (int press = 0; press < 3; ++press)
            QCOMPARE(viewer_.ShowContents(helpFile), result);
        qputenv("PATH", oldPath);

        QTRY_COMPARE(Windows().size(), 1);
        QMessageBox* window = Windows()[0];
        QTRY_VERIFY2(Text(window).contains(expected), qPrintable(Text(window)));
        QVERIFY(Text(window).contains(QLatin1Char('\n') + helpFile + QLatin1Char('\n')) ||
                Text(window).endsWith(QLatin1Char('\n') + helpFile));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textFormat(), Qt::PlainText);
        QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
        QVERIFY(!window->isModal());
        // Every answer has arrived: still one window.
        QTest::qWait(300);
        QCOMPARE(Windows().size(), 1);
    }

    void oneWindowPerHelpFileWithTheNewestReport() {
        const QString first = HelpFile(QStringLiteral("first"), false);
        const QString second = HelpFile(QStringLiteral("second"), false);
        QVERIFY(!viewer_.ShowContents(first));
        QVERIFY(!viewer_.ShowContents(second));
        QTRY_COMPARE(Windows().size(), 2);

        QMessageBox* window = nullptr;
        for (QMessageBox* candidate : Windows())
            if (Text(candidate).contains(first)) window = candidate;
        QVERIFY(window);
        HelpFile(QStringLiteral("first"), true);
        QVERIFY(viewer_.ShowContents(first));
        QTRY_VERIFY(
            Text(window).contains(QStringLiteral("No program on this computer shows Windows Help files")));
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
