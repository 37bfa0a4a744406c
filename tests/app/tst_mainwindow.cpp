/*
 * Drives one main window through key presses, focus changes and menu actions, and checks its
 * looks, menus and help. The window is created once in initTestCase and shared by the cases, which
 * Qt Test runs in the order they are declared. What one case leaves behind therefore reaches the
 * next: the focus, the palette, the text in the log and an open help window. Cases that change the
 * palette or open other windows put things back before they end.
 */
#include "Application.h"
#include "Ink.h"
#include "Label.h"
#include "Memo.h"
#include "ModalAnswerer.h"
#include "TestMain.h"
#include "VisibleWindows.h"
#include "fVantrelSrv.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

/// The main window as the program creates it, driven with real input on the offscreen platform.
class TestMainWindow : public QObject {
    Q_OBJECT

    static QList<QMessageBox*> HelpViewerWindows() {
        return VisibleWindows<QMessageBox>(QStringLiteral("HelpViewerMessage"));
    }

    // Gives null for an unknown name, and the callers use the result unchecked, so renaming an
    // action in the form means renaming it here too.
    QAction* Action(const char* name) { return Form1->findChild<QAction*>(QString::fromLatin1(name)); }

private slots:
    void initTestCase() {
        Application->CreateForm(Form1);
        Form1->show();
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // focus checks below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    // Has to stay the first case, because later ones move the focus away from the button.
    void startUpState() {
        QCOMPARE(Form1->findChild<TLabel*>("Label1")->Caption(), QStringLiteral("Disconected"));
        QCOMPARE(Form1->findChild<QPushButton*>("btnOperate")->text(), QStringLiteral("&Start"));
        QCOMPARE(Form1->findChild<TMemo*>("mmStatus")->toPlainText(), QString());
        QCOMPARE(QApplication::focusWidget(), Form1->findChild<QPushButton*>("btnOperate"));
    }

    void designGeometry() {
        QWidget* panel = Form1->findChild<QWidget*>("Panel1");
        QCOMPARE(panel->size(), QSize(236, 241));
        QCOMPARE(Form1->centralWidget(), panel);
        QCOMPARE(Form1->findChild<QWidget*>("btnOperate")->geometry(), QRect(155, 6, 75, 25));
        // Leaves one pixel free at the left, right and bottom of the panel: 1 + 234 = 235 of 236,
        // and 37 + 203 = 240 of 241.
        QCOMPARE(Form1->findChild<QWidget*>("mmStatus")->geometry(), QRect(1, 37, 234, 203));
        // Equal limits leave the user no other size to drag the window to.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
    }

    // Compares the hue of the painted text with the palette's, so a label drawn in a fixed colour
    // would fail.
    void labelsPaintInWindowText() {
        const QPalette before = Form1->palette();
        Form1->setPalette(TellingTextPalette(before));
        for (const char* name : {"Label1", "LblPort"})
            QVERIFY2(InkHue(*Form1->findChild<TLabel*>(name)) ==
                         Form1->palette().color(QPalette::WindowText).hue(),
                     name);
        Form1->setPalette(before);
    }

    void menuAndShortcuts() {
        const QList<QAction*> top = Form1->menuBar()->actions();
        // A mismatch ends the case here, which keeps the indexing below within the list.
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), QStringLiteral("&File"));
        QCOMPARE(top[1]->text(), QStringLiteral("&Help"));
        QCOMPARE(Action("Exit1")->text(), QStringLiteral("E&xit"));
        QCOMPARE(Action("Exit1")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F4));
        QCOMPARE(Action("VantrelHelp1")->text(), QStringLiteral("&Vantrel Help"));
        QCOMPARE(Action("VantrelHelp1")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(Action("About1")->text(), QStringLiteral("&About"));
    }

    void tabMovesBetweenButtonAndLog() {
        QWidget* button = Form1->findChild<QWidget*>("btnOperate");
        QWidget* log = Form1->findChild<QWidget*>("mmStatus");
        button->setFocus();
        // Each press goes to whatever has the focus, so the second one lands in the log. If the
        // log took Tab as text, the focus would stay there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), log);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
    }

    // A focused button takes Enter as a desktop user expects, like Space; the access key works
    // wherever the focus is.
    void keysPressTheButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << "btnOperate" << int(Qt::Key_Return) << int(Qt::NoModifier);
        // Qt gives the keypad's Enter a key code of its own, hence a separate row.
        QTest::newRow("keypad Enter") << "btnOperate" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Space") << "btnOperate" << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("Alt+S from the log") << "mmStatus" << int(Qt::Key_S) << int(Qt::AltModifier);
    }
    void keysPressTheButton() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form1->findChild<QWidget*>(focus)->setFocus();
        const ModalAnswerer user; // rejects the port dialog, then presses OK in the box that follows
        // Sent to the window, not to a widget, so the key finds its own way to the focused button
        // or, for Alt+S, to the access key.
        QTest::keyClick(Form1->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The empty text stands for the port dialog, which has no message; the second entry is the
        // box shown after it.
        QTRY_COMPARE(user.Texts(), (QStringList{QString(), "Server did not start!"}));
        QCOMPARE(user.SeenModals().front().objectName, QStringLiteral("fPortSelect"));
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
    }

    void helpPathHoldsTheExecutablesFolder() {
        QCOMPARE(Application->HelpFile(),
                 QCoreApplication::applicationDirPath() + QStringLiteral("//Help/Vantrel.hlp"));
    }

    void altF4AndFileExitDoNothing() {
        QTest::keyClick(Form1->findChild<QWidget*>("btnOperate"), Qt::Key_F4, Qt::AltModifier);
        Action("Exit1")->trigger();
        // Nothing is expected to happen, so there is no condition to poll for; the pause gives a
        // delayed close time to show up.
        QTest::qWait(50);
        QVERIFY(Form1->isVisible());
        // Also relies on the refused starts of keysPressTheButton having written nothing to the
        // log.
        QCOMPARE(Form1->findChild<TMemo*>("mmStatus")->toPlainText(), QString());
    }

    void f1WithAMissingHelpFileOpensTheViewersWindow_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("button focused") << "btnOperate";
        QTest::newRow("log focused") << "mmStatus";
    }
    void f1WithAMissingHelpFileOpensTheViewersWindow() {
        QFETCH(QString, focus);
        Form1->activateWindow();
        QWidget* focused = Form1->findChild<QWidget*>(focus);
        focused->setFocus();
        // Pressed again and again, F1 raises the one window the viewer has for the file.
        for (int press = 0; press < 3; ++press)
            QTest::keyClick(focused, Qt::Key_F1);
        QTRY_COMPARE(HelpViewerWindows().size(), 1);
        QVERIFY(HelpViewerWindows()[0]->text().contains(Application->HelpFile()));
        QVERIFY(!HelpViewerWindows()[0]->isModal());
        QVERIFY(Form1->isEnabled());
        // Closes the viewer's window and waits until it is gone, so the next row starts with none
        // open and its count of 1 is its own.
        Application->HelpCommand(HELP_QUIT, 0);
        QTRY_COMPARE(HelpViewerWindows().size(), 0);
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a .cpp file needs it
// in the same translation unit.
VANTREL_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
