/*
 * Checks the port dialog's design, its keyboard handling and the result and port number it leaves
 * behind. ShowModal blocks until the dialog closes, so Run passes a case's steps to a
 * ModalAnswerer, which plays them while the modal loop is running. Once Run returns, the case
 * reads the result and the field from the dialog, which is hidden by then but still alive. The
 * design and release cases need no user and never show the dialog.
 */
#include "fPort.h"

#include "BeepCounter.h"
#include "BitBtn.h"
#include "ModalAnswerer.h"
#include "SpinEdit.h"
#include "TestMain.h"

#include <QFrame>
#include <QLabel>
#include <QScopeGuard>
#include <QTest>

/// The port dialog as the user meets it, each case on a fresh dialog shown modally.
class PortDialogTest : public QObject {
    Q_OBJECT

public:
    // The Tab and Esc names tell which keys are pressed starting from the field: one Tab reaches
    // OK, two reach Cancel.
    enum Closing { TabEnter, TabSpace, ClickOk, ClickCancel, TabTabEnter, EscOnOk, EscOnCancel, WindowClose };
    Q_ENUM(Closing)

private slots:
    void design();
    void tabOrder();
    void opensWith80SelectedInTheField();
    // Qt Test pairs this with closing() by name and runs that once per row.
    void closing_data();
    void closing();
    void enterAndEscInTheFieldKeepItOpen();
    void arrowsStepAndClamp();
    void releasedOnlyOnceBackInTheLoop();

private:
    /// Shows `dialog` modally with `user` playing its user; returns its modal result.
    static TModalResult Run(TfPortSelect& dialog, std::function<void(TfPortSelect&)> user);
};

// `dialog` is captured by reference, which holds because ShowModal returns before the caller's
// dialog goes out of scope. The answerer must exist before ShowModal is called, since nothing
// after that call runs until the dialog has closed.
TModalResult PortDialogTest::Run(TfPortSelect& dialog, std::function<void(TfPortSelect&)> user) {
    ModalAnswerer answerer([&dialog, user](QWidget* modal) {
        // Whatever step fails, the dialog is closed so that ShowModal returns.
        const auto closeAfterwards = qScopeGuard([&dialog] { dialog.close(); });
        // A failed check returns only from the lambda it stands in, not from the test case. The
        // guard above then closes the dialog. After a successful run the guard's close comes
        // second, and the cases expecting mrOk rely on it not changing the result.
        QCOMPARE(modal, &dialog);
        QVERIFY(QTest::qWaitForWindowActive(modal));
        user(dialog);
    });
    return dialog.ShowModal();
}

void PortDialogTest::design() {
    TfPortSelect dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Port Selection"));
    QCOMPARE(dialog.size(), QSize(251, 91));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.pos(), QPoint(270, 141));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // CustomizeWindowHint switches off the default title bar hints, so the title has to be asked
    // for by its own flag.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint));
    // testAnyFlags is true as soon as one of the bits is set, so its negation demands that all are
    // absent. testFlag would miss a lone minimize or maximize button, as it wants every bit of a
    // combined flag.
    QVERIFY(!flags.testAnyFlags(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(!dialog.font().bold());

    QCOMPARE(dialog.pnlPortSelect->geometry(), QRect(0, 0, 251, 91));
    QCOMPARE(dialog.pnlPortSelect->frameShadow(), QFrame::Raised);
    QCOMPARE(dialog.pnlPortSelect->focusPolicy(), Qt::NoFocus);
    QCOMPARE(dialog.lblExpln->geometry(), QRect(5, 4, 236, 55));
    QVERIFY(dialog.lblExpln->wordWrap());
    QCOMPARE(
        dialog.lblExpln->text(),
        QStringLiteral("Select a TCP port to be used by the server to accept connections from the clients. "
                       "Keep in mind that some ports might be already in use by the system."));
    QCOMPARE(dialog.sePort->geometry(), QRect(6, 61, 75, 22));
    QVERIFY(dialog.sePort->font().bold());
    QCOMPARE(dialog.sePort->font().pixelSize(), 11);
    QCOMPARE(dialog.sePort->MinValue(), 1);
    QCOMPARE(dialog.sePort->MaxValue(), 65535);
    QCOMPARE(dialog.sePort->text(), QStringLiteral("80"));
    QCOMPARE(dialog.bbtnOk->geometry(), QRect(169, 60, 75, 25));
    QCOMPARE(dialog.bbtnOk->Kind(), TBitBtn::bkOK);
    // Ends at 89 + 75 = 164, five pixels before OK begins at 169.
    QCOMPARE(dialog.bbtnCancel->geometry(), QRect(89, 60, 75, 25));
    QCOMPARE(dialog.bbtnCancel->Kind(), TBitBtn::bkCancel);
}

// Tab runs field, OK, Cancel although Cancel stands left of OK; a field reached by Tab is selected.
void PortDialogTest::tabOrder() {
    TfPortSelect dialog;
    Run(dialog, [](TfPortSelect& d) {
        QTest::keyClick(d.sePort, Qt::Key_Tab);
        QVERIFY(d.bbtnOk->hasFocus());
        QTest::keyClick(d.bbtnOk, Qt::Key_Tab);
        QVERIFY(d.bbtnCancel->hasFocus());
        QTest::keyClick(d.bbtnCancel, Qt::Key_Tab);
        QVERIFY(d.sePort->hasFocus());
        QCOMPARE(d.sePort->selectedText(), QStringLiteral("80"));
        // Qt reports Shift+Tab as Key_Backtab. From the field, the first in the order, it wraps
        // round to Cancel, the last.
        QTest::keyClick(d.sePort, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(d.bbtnCancel->hasFocus());
        QTest::mouseClick(d.bbtnCancel, Qt::LeftButton);
    });
}

void PortDialogTest::opensWith80SelectedInTheField() {
    TfPortSelect dialog;
    const TModalResult result = Run(dialog, [](TfPortSelect& d) {
        QVERIFY(d.sePort->hasFocus());
        QCOMPARE(d.sePort->selectedText(), QStringLiteral("80"));
        // Typing replaces the selected 80. Without the selection the digits would be added to it,
        // giving 808080.
        QTest::keyClicks(d.sePort, QStringLiteral("8080"));
        QCOMPARE(d.sePort->text(), QStringLiteral("8080"));
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    });
    QCOMPARE(result, mrOk);
    QCOMPARE(dialog.sePort->Value(), 8080);
    QVERIFY(dialog.isHidden());
}

// `field` is the text left in the dialog and `value` the number read from it. They differ where
// the text is no usable number: such text stays as typed while the value falls back to 1.
void PortDialogTest::closing_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<TModalResult>("result");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");

    QTest::newRow("Tab to OK, Enter") << "8080" << TabEnter << mrOk << "8080" << 8080;
    QTest::newRow("Tab to OK, Space") << "443" << TabSpace << mrOk << "443" << 443;
    QTest::newRow("click OK") << "1024" << ClickOk << mrOk << "1024" << 1024;
    // A number outside 1 to 65535 is moved to the nearer limit, and the text is rewritten as well:
    // 70000 becomes 65535, and 0 and -3 below become 1.
    QTest::newRow("above the range, click OK") << "70000" << ClickOk << mrOk << "65535" << 65535;
    QTest::newRow("zero, Tab to OK, Enter") << "0" << TabEnter << mrOk << "1" << 1;
    QTest::newRow("negative, click OK") << "-3" << ClickOk << mrOk << "1" << 1;
    QTest::newRow("emptied, click OK") << "" << ClickOk << mrOk << "" << 1;
    QTest::newRow("decimal separator, click OK") << "8.0" << ClickOk << mrOk << "8.0" << 1;
    // One more than the largest signed 32-bit integer, 2147483647. It counts as unreadable, not as
    // too large, so the value is 1 and not 65535.
    QTest::newRow("past 32 bits, click OK") << "2147483648" << ClickOk << mrOk << "2147483648" << 1;
    // Cancelling does not bring back the 80, so only the modal result tells whether the number was
    // accepted.
    QTest::newRow("click Cancel") << "8080" << ClickCancel << mrCancel << "8080" << 8080;
    QTest::newRow("Tab to Cancel, Enter") << "8080" << TabTabEnter << mrCancel << "8080" << 8080;
    QTest::newRow("Esc on OK") << "8080" << EscOnOk << mrCancel << "8080" << 8080;
    QTest::newRow("Esc on Cancel") << "8080" << EscOnCancel << mrCancel << "8080" << 8080;
    QTest::newRow("window-system close") << "8080" << WindowClose << mrCancel << "8080" << 8080;
}

void PortDialogTest::closing() {
    QFETCH(QString, typed);
    QFETCH(Closing, closing);
    QFETCH(TModalResult, result);
    QFETCH(QString, field);
    QFETCH(int, value);

    TfPortSelect dialog;
    const TModalResult closedWith = Run(dialog, [typed, closing](TfPortSelect& d) {
        // Typing an empty string sends no keys and would leave the 80 in place; Delete removes it
        // because it is selected when the dialog opens.
        if (typed.isEmpty()) QTest::keyClick(d.sePort, Qt::Key_Delete);
        QTest::keyClicks(d.sePort, typed);
        switch (closing) {
        case TabEnter:
        case TabSpace:
        case EscOnOk:
            QTest::keyClick(d.sePort, Qt::Key_Tab);
            QVERIFY(d.bbtnOk->hasFocus());
            // The cases share the way to OK and differ only in the key pressed there; EscOnOk
            // takes the last branch.
            QTest::keyClick(d.bbtnOk, closing == TabEnter   ? Qt::Key_Return
                                      : closing == TabSpace ? Qt::Key_Space
                                                            : Qt::Key_Escape);
            break;
        case TabTabEnter:
        case EscOnCancel:
            QTest::keyClick(d.sePort, Qt::Key_Tab);
            QTest::keyClick(d.bbtnOk, Qt::Key_Tab);
            QVERIFY(d.bbtnCancel->hasFocus());
            QTest::keyClick(d.bbtnCancel, closing == TabTabEnter ? Qt::Key_Return : Qt::Key_Escape);
            break;
        case ClickOk:
            QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
            break;
        case ClickCancel:
            QTest::mouseClick(d.bbtnCancel, Qt::LeftButton);
            break;
        case WindowClose:
            // Closes the native window, the way a request from the window system arrives, without
            // going through a button or key.
            d.windowHandle()->close();
            break;
        }
    });
    QCOMPARE(closedWith, result);
    QCOMPARE(dialog.sePort->text(), field);
    QCOMPARE(dialog.sePort->Value(), value);
}

void PortDialogTest::enterAndEscInTheFieldKeepItOpen() {
    TfPortSelect dialog;
    const TModalResult result = Run(dialog, [](TfPortSelect& d) {
        const TBeepCounter counter;
        QTest::keyClick(d.sePort, Qt::Key_Return);
        // Enter in the field beeps instead of accepting the dialog, once for each of the two Enter
        // keys.
        QCOMPARE(counter.Beeps(), 1);
        QTest::keyClick(d.sePort, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(counter.Beeps(), 2);
        QTest::keyClick(d.sePort, Qt::Key_Escape);
        // Still 2, so Esc is ignored without a beep.
        QCOMPARE(counter.Beeps(), 2);
        QTest::qWait(50);
        QVERIFY(d.isVisible());
        QVERIFY(d.sePort->hasFocus());
        QCOMPARE(d.sePort->text(), QStringLiteral("80"));
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    });
    // An Esc that had closed the dialog late would have given mrCancel.
    QCOMPARE(result, mrOk);
}

void PortDialogTest::arrowsStepAndClamp() {
    TfPortSelect dialog;
    const TModalResult result = Run(dialog, [](TfPortSelect& d) {
        QTest::keyClick(d.sePort, Qt::Key_Up);
        QTest::keyClick(d.sePort, Qt::Key_Up);
        QCOMPARE(d.sePort->text(), QStringLiteral("82"));
        // After a step the text is no longer selected and the cursor is at its end, so the zeros
        // are appended. Typing is not held to the range: 820000 stands until the next step.
        QTest::keyClicks(d.sePort, QStringLiteral("0000"));
        QCOMPARE(d.sePort->text(), QStringLiteral("820000"));
        QTest::keyClick(d.sePort, Qt::Key_Down);
        // The step comes before the limit: 820000 - 1 = 819999, which is cut to 65535. Limiting
        // first would give 65534.
        QCOMPARE(d.sePort->text(), QStringLiteral("65535"));
        QTest::mouseClick(d.bbtnOk, Qt::LeftButton);
    });
    QCOMPARE(result, mrOk);
    QCOMPARE(dialog.sePort->Value(), 65535);
}

void PortDialogTest::releasedOnlyOnceBackInTheLoop() {
    // A QPointer turns null when its object is destroyed, which makes the moment of deletion
    // visible.
    QPointer<TfPortSelect> released;
    {
        const TReleasedForm<TfPortSelect> dialog(new TfPortSelect);
        released = dialog.get();
    }
    // The owner is gone but the dialog must still exist, so that code still running in it when it
    // is released can finish. The polling below runs the event loop, where the deletion takes
    // place.
    QVERIFY(released);
    QTRY_VERIFY(!released);
}

VANTREL_TEST_MAIN(PortDialogTest)
#include "tst_portdialog.moc"
