/*
 * Asks one help viewer for files that are missing, unreadable or refused by its presenter, and
 * checks the message boxes this leaves on screen. A test gets a path from HelpFile, usually
 * installs a stub presenter through Present, calls ShowContents and then looks at what Windows
 * finds. The viewer and the scratch folder serve every test and data row: cleanup resets the
 * viewer, but files made by one row stay for the next.
 */
#include "HelpViewer.h"
#include "TestMain.h"
#include "VisibleWindows.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

/// Shows nothing; says what the test tells it to, and counts what it was asked.
class TTestPresenter : public THelpPresenter {
public:
    // An empty `problem` stands for success: ShowContents of the viewer then returns true.
    explicit TTestPresenter(QString problem) : problem_(std::move(problem)) {}
    void ShowContents(const QString&, TOutcome outcome) override {
        ++shown;
        // Answers before returning, so the tests can check the result of the viewer's ShowContents
        // at once.
        outcome(problem_);
    }
    void Quit() override { ++quits; }

    int shown = 0;
    int quits = 0;

private:
    QString problem_;
};

} // namespace

/// The help viewer's own reports: what it says for a missing file and for a file its presenter
/// cannot show, always as plain text in one window per help file, which is not modal.
class TestHelpViewer : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    THelpViewer viewer_;

    static QList<QMessageBox*> Windows() {
        // Searches anew at each call, which lets QTRY_COMPARE poll it while windows come and go.
        return VisibleWindows<QMessageBox>(QStringLiteral("HelpViewerMessage"));
    }

    /// A help file in a folder `folder` of the scratch folder, made when `made`.
    QString HelpFile(const QString& folder, bool made) {
        // The folder is made even when the file is not, so a missing file is all that is wrong
        // with the path.
        QDir(dir_.path()).mkpath(folder);
        const QString path = dir_.filePath(folder + QStringLiteral("/Vantrel.hlp"));
        QFile file(path);
        // Opening for writing is enough to create an empty file, as the stub never reads it. With
        // `made` false nothing is removed: a file left by an earlier call with the same folder is
        // still there.
        if (made && !file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    /// Installs a presenter answering `problem`; the viewer owns it, the test keeps a look at it.
    TTestPresenter* Present(const QString& problem) {
        auto presenter = std::make_unique<TTestPresenter>(problem);
        // Taken before the move, which leaves `presenter` null. The pointer must not be used once
        // cleanup has replaced the presenter.
        TTestPresenter* seen = presenter.get();
        viewer_.SetPresenter(std::move(presenter));
        return seen;
    }

private slots:
    // Runs after each data row too. A window left open here would be counted by the next row, so
    // the wait for none is part of the reset.
    void cleanup() {
        viewer_.Quit();
        viewer_.SetPresenter(nullptr);
        QTRY_COMPARE(Windows().size(), 0);
    }

    void reportsInOneWindowOfItsOwnAsPlainText_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("presented");
        QTest::addColumn<QString>("expected");
        const QString missing = QStringLiteral("Cannot open the help file\n");
        const QString damaged = QStringLiteral("<b>not</b> a help file: the header is wrong");
        QTest::newRow("missing") << "plain" << false << true << missing;
        QTest::newRow("missing, markup in the path") << "<b>x" << false << true << missing;
        // Makes the file in the folder that the first row needs without one, so it has to come
        // after that row.
        QTest::newRow("the presenter cannot read it") << "plain" << true << true << damaged;
        // The slash in the closing tag splits this into two nested folders, "<i>y<" and "i>", and
        // the whole path still reads as markup.
        QTest::newRow("no presenter") << "<i>y</i>" << true << false << "Cannot show the help file\n";
    }
    void reportsInOneWindowOfItsOwnAsPlainText() {
        QFETCH(QString, folder);
        QFETCH(bool, made);
        QFETCH(bool, presented);
        QFETCH(QString, expected);
        const QString helpFile = HelpFile(folder, made);
        TTestPresenter* presenter = presented ? Present(helpFile + QLatin1Char('\n') + expected) : nullptr;
        for (int press = 0; press < 3; ++press)
            QVERIFY(!viewer_.ShowContents(helpFile));
        // A missing file is reported without asking the presenter, so three requests give 0 calls;
        // with the file there, each request asks again and gives 3.
        if (presenter) QCOMPARE(presenter->shown, made ? 3 : 0);

        QTRY_COMPARE(Windows().size(), 1);
        QMessageBox* window = Windows()[0];
        QVERIFY2(window->text().contains(expected), qPrintable(window->text()));
        QVERIFY(window->text().contains(helpFile + QLatin1Char('\n')) || window->text().endsWith(helpFile));
        // The label is looked up by the name Qt gives it, because text() returns the same string
        // whether or not the label renders it as markup.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textFormat(), Qt::PlainText);
        QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
        QVERIFY(!window->isModal());
    }

    // What is wrong is named, and whatever the path or the presenter's text holds shows as printable text.
    void saysWhatIsWrongInPrintableText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << "missing"
                                 << "It does not exist.";
        QTest::newRow("a folder named as the file") << "folder"
                                                    << "It is a folder, not a file.";
        QTest::newRow("no permission") << "sealed"
                                       << "There is no permission to read it.";
        // The tab and the escape each become U+FFFD, while "[31m", printable by itself, stays.
        QTest::newRow("controls in the path") << "controls"
                                              << "line\uFFFDbreak\uFFFD[31m";
        // The bell, the right-to-left override and the escape give three U+FFFD; the line break is
        // kept.
        QTest::newRow("controls in the reason") << "damaged"
                                                << "name \uFFFD\uFFFD\uFFFD\nsecond line";
    }
    void saysWhatIsWrongInPrintableText() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QString helpFile = HelpFile(kind, kind != QStringLiteral("missing"));
        if (kind == QStringLiteral("folder")) {
            // The file has to go first, since no folder can be made under a name that a file
            // holds.
            QFile::remove(helpFile);
            QDir().mkpath(helpFile);
        } else if (kind == QStringLiteral("sealed")) {
            if (geteuid() == 0) QSKIP("the superuser reads the file all the same");
            QFile(helpFile).setPermissions({});
        } else if (kind == QStringLiteral("controls")) {
            // Nothing is created under this name, so the path appears in the report of a missing
            // file.
            helpFile = dir_.filePath(QStringLiteral("line\tbreak\x1b[31m.hlp"));
        }
        Present(QStringLiteral("name \x07\u202E\x1b\nsecond line"));
        QVERIFY(!viewer_.ShowContents(helpFile));
        QTRY_COMPARE(Windows().size(), 1);
        const QString text = Windows()[0]->text();
        QVERIFY2(text.contains(expected), qPrintable(text));
        for (const QChar c : text)
            QVERIFY2(c == QLatin1Char('\n') || c.isPrint(), qPrintable(QString::number(c.unicode(), 16)));
    }

    // Once the presenter shows the file, what the viewer said before about it goes away.
    void aFileShownAtLastTakesItsReportAway() {
        const QString helpFile = HelpFile(QStringLiteral("late"), false);
        TTestPresenter* presenter = Present(QString());
        QVERIFY(!viewer_.ShowContents(helpFile));
        QTRY_COMPARE(Windows().size(), 1);
        HelpFile(QStringLiteral("late"), true);
        QVERIFY(viewer_.ShowContents(helpFile));
        // Only the second request got as far as the presenter; the first ended at the missing
        // file.
        QCOMPARE(presenter->shown, 1);
        QTRY_COMPARE(Windows().size(), 0);
        viewer_.Quit();
        QCOMPARE(presenter->quits, 1);
    }

    void oneWindowPerHelpFileWithTheNewestReport() {
        const QString first = HelpFile(QStringLiteral("first"), false);
        const QString second = HelpFile(QStringLiteral("second"), false);
        Present(QStringLiteral("damaged now"));
        QVERIFY(!viewer_.ShowContents(first));
        QVERIFY(!viewer_.ShowContents(second));
        QTRY_COMPARE(Windows().size(), 2);

        QMessageBox* window = nullptr;
        // The window is picked out while its report still names the path; the text that replaces
        // it, "damaged now", does not.
        for (QMessageBox* candidate : Windows())
            if (candidate->text().contains(first)) window = candidate;
        QVERIFY(window);
        HelpFile(QStringLiteral("first"), true);
        QVERIFY(!viewer_.ShowContents(first));
        // Read through the pointer found earlier, this shows that the same window was given the
        // new text in place of the old.
        QCOMPARE(window->text(), QStringLiteral("damaged now"));
        QCOMPARE(Windows().size(), 2);

        // Once the person closed it, the next request opens a new one.
        window->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(Windows().size(), 1);
        QVERIFY(!viewer_.ShowContents(first));
        QTRY_COMPARE(Windows().size(), 2);
    }
};

VANTREL_TEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
