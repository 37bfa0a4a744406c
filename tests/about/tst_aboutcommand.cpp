/*
 * Drives the main window through key and mouse events and checks what the About component shows.
 * The window made in initTestCase is shared by the tests. Help > About opens a modal window, so a
 * timer started beforehand looks at it, tries to click behind it and closes it; what it saw is
 * kept in `shown` and compared after the window is gone.
 */
#include "AboutForm.h"
#include "AboutInfo.h"
#include "Label.h"
#include "TestMain.h"
#include "fVantrelSrv.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

/// The main window's side of the About component: the file version in its caption, and Help > About
/// opening the About window over it, chosen with the keyboard as a user would. Built twice: with
/// the program's own version record and without any, VANTREL_FILE_VERSION and VANTREL_PRODUCT_NAME
/// saying what each build should show.
class TestAboutCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        Application->CreateForm(Form1);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    void captionCarriesFileVersion() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Vantrel Server V." VANTREL_FILE_VERSION));
        QCOMPARE(Form1->AboutInfo1->parent(), Form1);
    }

    void helpAboutShowsAboutWindow() {
        QSignalSpy operateClicks(Form1->btnOperate, &QPushButton::clicked);
        struct {
            bool opened = false;
            QString title, name, version, copyright;
            QSize client;
            QRect ok;
        } shown;
        // Polls because the key press that opens the modal window may not return until it closes;
        // the timer still fires in that window's event loop.
        QTimer waiter;
        waiter.callOnTimeout([&] {
            auto* form = qobject_cast<TAboutForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) return;
            // Stopped first, so that the events sent below cannot start a second round.
            waiter.stop();
            shown = {true,
                     form->windowTitle(),
                     form->ProgramName->Caption(),
                     form->FullVersion->Caption(),
                     form->Copyright->Caption(),
                     form->size(),
                     form->btnOK->geometry()};
            // The modal window must keep this click from the button; operateClicks is checked for
            // it at the end.
            QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {},
                              Form1->btnOperate->mapTo(Form1, Form1->btnOperate->rect().center()));
            QTest::keyClick(form->windowHandle(), Qt::Key_Return);
            // Closes the window even if Return did not, so the test cannot hang.
            if (form->isVisible()) form->done(0);
        });
        waiter.start(10);

        QTest::keyClick(Form1->windowHandle(), Qt::Key_H, Qt::AltModifier);
        QMenu* help = Form1->findChild<QMenu*>(QStringLiteral("Help1"));
        // The next key goes to the menu's own window, which must be up first.
        QTRY_VERIFY(help->isVisible());
        QTest::keyClick(help->windowHandle(), Qt::Key_A);

        QTRY_VERIFY(shown.opened);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        const TAboutInfo& info = *Form1->AboutInfo1;
        QCOMPARE(shown.title, QStringLiteral("About " VANTREL_PRODUCT_NAME));
        QCOMPARE(shown.name, QStringLiteral(VANTREL_PRODUCT_NAME));
        QCOMPARE(shown.version, QStringLiteral(VANTREL_FILE_VERSION));
        QCOMPARE(shown.copyright, info.LegalCopyright());
        // The design size: no text grew beyond its one line.
        QCOMPARE(shown.client, QSize(459, 169));
        QCOMPARE(shown.ok.topLeft(), QPoint(372, 137));
        QCOMPARE(operateClicks.count(), 0);
    }
};

VANTREL_TEST_MAIN(TestAboutCommand)
#include "tst_aboutcommand.moc"
