/*
 * Opens real modal windows and looks at them from inside their own modal loops. WhenShown queues a
 * callback before each blocking call; the callback records window parents or states in locals of
 * the test, and the dialog is then closed so that the call returns and the locals can be compared.
 * The main form from initTestCase is shared by the tests and has to be active before they start.
 */
#include "Application.h"
#include "DialogForm.h"
#include "MessageDlg.h"
#include "TestMain.h"

#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

/// The program's modal windows kept with the window they block, and brought back when the main
/// form is activated or restored after they were minimised.
class ModalWindowsTest : public QObject {
    Q_OBJECT

    QWidget* mainForm_ = nullptr;

    /// Runs `whileOpen` on the modal window that the next modal loop shows, then closes it.
    static void WhenShown(std::function<void(QDialog&)> whileOpen) {
        // A zero timer fires only when an event loop runs, so this has to be called before the
        // blocking ShowModal or MessageDlg, whose loop then delivers it.
        QTimer::singleShot(0, [whileOpen = std::move(whileOpen)] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal) return;
            // The callback may close or even delete the dialog; the guard turns null on deletion,
            // and the visibility test skips one that is already closed.
            const QPointer<QDialog> guard(modal);
            whileOpen(*modal);
            if (guard && guard->isVisible()) guard->done(0);
        });
    }

private slots:
    void initTestCase() {
        Application->CreateForm(mainForm_);
        mainForm_->show();
        QVERIFY(QTest::qWaitForWindowActive(mainForm_));
    }

    void eachIsTransientForTheWindowItBlocks() {
        QWindow* formParent = nullptr;
        QWindow* boxParent = nullptr;
        QWindow* formWindow = nullptr;
        TDialogForm form;
        WhenShown([&](QDialog& shown) {
            formWindow = shown.windowHandle();
            formParent = formWindow->transientParent();
            // Queued before MessageDlg blocks inside the outer callback. The inner one closes the
            // box, MessageDlg returns, and only then does the outer WhenShown close the form.
            WhenShown([&](QDialog& box) { boxParent = box.windowHandle()->transientParent(); });
            MessageDlg(QStringLiteral("Nested"), mtError, {mbOK}, 0);
        });
        form.ShowModal();
        QCOMPARE(formParent, mainForm_->windowHandle());
        QVERIFY(formWindow);
        QCOMPARE(boxParent, formWindow);
    }

    void minimisedOnesComeBackWithTheMainForm_data() {
        QTest::addColumn<bool>("restoreFromMinimised"); // else the main form is only activated
        QTest::newRow("main form activated") << false;
        QTest::newRow("main form restored") << true;
    }
    void minimisedOnesComeBackWithTheMainForm() {
        QFETCH(bool, restoreFromMinimised);
        bool back = false, active = false;
        TDialogForm form;
        WhenShown([&](QDialog& shown) {
            shown.showMinimized();
            // On a timeout this returns from the lambda only; back and active stay false, so the
            // test fails after the form has been closed.
            QTRY_VERIFY(shown.windowState() & Qt::WindowMinimized);
            if (restoreFromMinimised) {
                mainForm_->showMinimized();
                mainForm_->showNormal();
            } else {
                mainForm_->activateWindow();
            }
            back = QTest::qWaitFor([&] { return !(shown.windowState() & Qt::WindowMinimized); });
            active = QTest::qWaitFor([&] { return QApplication::activeWindow() == &shown; });
        });
        form.ShowModal();
        QVERIFY(back);
        QVERIFY(active);
    }
};

VANTREL_TEST_MAIN(ModalWindowsTest)
#include "tst_modalwindows.moc"
