/*
 * Drives the error box through the blocking MessageDlg call: a ModalAnswerer set up beforehand
 * hands the open box to a callback, which inspects it and then closes it so that the call can
 * return. The main form is made once in initTestCase and serves as the window the box belongs to.
 * What the callback saw is passed out through captured locals and checked after the call.
 */
#include "MessageDlg.h"
#include "ModalAnswerer.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

/// The error message box, shown for real and closed the ways a user closes it.
class MessageDlgTest : public QObject {
    Q_OBJECT

public:
    enum Closing { PressEnter, PressEsc, ClickOk };
    Q_ENUM(Closing)

private slots:
    void initTestCase();
    void showsTheErrorAndCloses_data();
    void showsTheErrorAndCloses();
    void textIsPlain();

private:
    QWidget* mainForm_ = nullptr;
};

void MessageDlgTest::initTestCase() {
    // The main form in a corner, active: the box is transient for it, and the window system would
    // centre it there.
    Application->CreateForm(mainForm_);
    mainForm_->setGeometry(0, 0, 200, 100);
    mainForm_->show();
}

void MessageDlgTest::showsTheErrorAndCloses_data() {
    QTest::addColumn<Closing>("closing");
    QTest::newRow("Enter") << PressEnter;
    QTest::newRow("Esc") << PressEsc;
    QTest::newRow("click OK") << ClickOk;
}

void MessageDlgTest::showsTheErrorAndCloses() {
    QFETCH(Closing, closing);
    mainForm_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainForm_));
    // Stays false when the callback never runs or when one of its checks fails, since a failing
    // QVERIFY or QCOMPARE returns from the lambda alone and not from the test.
    bool seen = false;
    ModalAnswerer answerer([&seen, closing](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("MessageDlg"));
        QVERIFY(QTest::qWaitForWindowActive(box));
        QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        // The call below passes "\r\n" between the sentences; the box must hold a bare "\n".
        QCOMPARE(box->text(), QStringLiteral("Could not start server.\nNo file was selected"));
        QCOMPARE(box->buttons().size(), 1);
        QAbstractButton* ok = box->buttons().front();
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(static_cast<QAbstractButton*>(box->defaultButton()), ok);
        // Enter acts on the default button and Esc on the escape button, so with OK as both, each
        // row ends in mrOk.
        QCOMPARE(box->escapeButton(), ok);
        const QPoint offCentre =
            box->frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
        // The horizontal and vertical distances are added, so an offset of (1, -1) passes with 2
        // and (2, 1) fails with 3. A box centred on the main form would be far outside this, as
        // that form's own centre is near (100, 50).
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1, %2").arg(offCentre.x()).arg(offCentre.y())));
        seen = true;
        switch (closing) {
        case PressEnter:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case PressEsc:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case ClickOk:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        }
    });
    QCOMPARE(
        MessageDlg(QStringLiteral("Could not start server.\r\nNo file was selected"), mtError, {mbOK}, 0),
        mrOk);
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
}

void MessageDlgTest::textIsPlain() {
    QString shown;
    ModalAnswerer answerer([&shown](QWidget* modal) {
        // The text alone proves little, because a label returns its markup unchanged even when it
        // renders it; hence the check of the format as well.
        shown = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
        QCOMPARE(qobject_cast<QMessageBox*>(modal)->textFormat(), Qt::PlainText);
        modal->close();
    });
    MessageDlg(QStringLiteral("<b>Server</b> did not start!"), mtError, {mbOK}, 0);
    QCOMPARE(shown, QStringLiteral("<b>Server</b> did not start!"));
}

VANTREL_TEST_MAIN(MessageDlgTest)
#include "tst_messagedlg.moc"
