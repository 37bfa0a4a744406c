// Starting and stopping the server from the main window, as a user does it, against real listeners
// on loopback: every row of the button's state table and the dialogs on the way.
#include "BitBtn.h"
#include "DroppedCapability.h"
#include "Label.h"
#include "LoopbackPeer.h"
#include "Memo.h"
#include "ModalAnswerer.h"
#include "OpenDialog.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "SpinEdit.h"
#include "TestMain.h"
#include "fPort.h"
#include "fVantrelSrv.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

/// How the user answers the port dialog.
enum class PortAnswer { Ok, Cancel, EscOnButton, WindowClose };

/// One press of the Start button: what the user types and chooses in the dialogs that open.
struct Press {
    // Typed key by key into the port field. An empty string types nothing, so the port the dialog
    // offered is accepted or cancelled as it stands.
    QString port;
    PortAnswer portAnswer = PortAnswer::Ok;
    QString file; // empty: the open-file dialog is cancelled
};

/// What the user saw during one press.
struct Seen {
    // Recorded as each window opens, before it is answered, so tests can compare the whole
    // sequence and notice a dialog that is missing or extra.
    QStringList modals;        // object names, in order
    QStringList messages;      // texts of the message boxes, in order
    QString portOffered;       // the port field's text when the dialog opened
    QString filePreselected;   // the name in the open-file dialog when it opened
    QString folderPreselected; // its folder then
};

void AnswerPortDialog(TfPortSelect* dialog, const Press& press, Seen& seen) {
    // Read before typing, which changes the text. The field is not cleared first, so the tests
    // also rely on typed digits replacing the offered 80 rather than joining it.
    seen.portOffered = dialog->sePort->text();
    QTest::keyClicks(dialog->sePort, press.port);
    switch (press.portAnswer) {
    case PortAnswer::Ok:
        QTest::mouseClick(dialog->bbtnOk, Qt::LeftButton);
        break;
    case PortAnswer::Cancel:
        QTest::mouseClick(dialog->bbtnCancel, Qt::LeftButton);
        break;
    case PortAnswer::EscOnButton:
        // Moves the focus off the port field first, so that Esc is handled by a button and not by
        // the field's own key handling.
        QTest::keyClick(dialog->sePort, Qt::Key_Tab);
        QTest::keyClick(dialog->bbtnOk, Qt::Key_Escape);
        break;
    case PortAnswer::WindowClose:
        // Closes through the window handle instead of calling the dialog, so the dialog has to
        // cope with a close that no button caused.
        dialog->windowHandle()->close();
        break;
    }
}

void AnswerOpenDialog(QFileDialog* dialog, const Press& press, Seen& seen) {
    // The line edit is looked up by the object name it has inside Qt's own widget dialog. A native
    // file dialog has no such child, so these tests need the non-native one.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    seen.filePreselected = name->text();
    seen.folderPreselected = dialog->directory().absolutePath();
    if (press.file.isEmpty()) return dialog->reject();
    // Sets a full path, so the choice does not depend on the folder the dialog shows. Return then
    // accepts it as a user would.
    name->setText(press.file);
    QTest::keyClick(name, Qt::Key_Return);
}

bool Listening(int port) {
    // The probing peer is a temporary, gone before the result is returned, which lets
    // startThenStop expect a connection count of 1 for its own client.
    return TLoopbackPeer(port).Connected();
}

} // namespace

// Each test gets a new form, a new scratch directory and two small files from init. Tests press
// the button through Click, which answers the dialogs and returns what appeared; the checks then
// compare that with the form's state and with what a loopback client can reach.
class TestServerStart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<TForm1> form_;
    QString file_;
    QString otherFile_;

    /// Presses Start (or Stop) with the mouse and plays the user of every window that opens.
    Seen Click(const Press& press = {}) {
        Seen seen;
        // The answerer exists only during this call and its callback holds references to press and
        // seen, both of which outlive it.
        ModalAnswerer user([&](QWidget* modal) {
            seen.modals << modal->objectName();
            QVERIFY(QTest::qWaitForWindowActive(modal));
            if (auto* dialog = qobject_cast<TfPortSelect*>(modal))
                return AnswerPortDialog(dialog, press, seen);
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                return AnswerOpenDialog(dialog, press, seen);
            // Whatever is neither the port dialog nor the file dialog must be a message box with
            // an OK button; another kind of window fails the check below.
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen.messages << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        // The click is delivered synchronously, and the modal dialogs run inside it and are
        // answered by the callback above. That is why seen is complete on return.
        QTest::mouseClick(form_->btnOperate, Qt::LeftButton);
        return seen;
    }

    Seen Start(int port, const QString& file) { return Click({QString::number(port), PortAnswer::Ok, file}); }

    // Counts hidden dialogs too, since Qt lists top-level widgets whether visible or not. Zero
    // therefore means that the port dialogs were destroyed, not merely closed.
    static int LivePortDialogs() {
        QTest::qWait(0); // lets the deferred releases run
        int live = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfPortSelect*>(widget)) ++live;
        return live;
    }

    // Size 0 does not make an empty file: it writes the nine bytes of "test file". A larger size
    // writes that many 'v' bytes. On failure the path is empty, which Click would take as
    // cancelling the open-file dialog.
    QString MakeFile(const QString& name, qint64 size = 0) {
        QFile file(scratch_->filePath(name));
        const QByteArray bytes = size ? QByteArray(size, 'v') : QByteArray("test file");
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName()
                                                                                    : QString();
    }

    /// A file far larger than loopback buffers, so that a client that does not read keeps its
    /// transfer pending until Stop.
    QString LargeFile() { return MakeFile(QStringLiteral("large.bin"), 32 << 20); }

private slots:
    void init() {
        // Assigning the new directory deletes the previous test's one together with its files.
        scratch_ = std::make_unique<QTemporaryDir>();
        file_ = MakeFile(QStringLiteral("first.bin"));
        otherFile_ = MakeFile(QStringLiteral("second.bin"));
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    // Runs after a failed test as well, so no form or listener is carried into the next one. The
    // directory outlives the form, until the next init replaces it.
    void cleanup() { form_.reset(); }

    void startsStoppedOnPort80() {
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port 80"));
        QCOMPARE(form_->ServerSocket1->Port(), 80);
        QCOMPARE(form_->ServerSocket1->ServerType(), stNonBlocking);
        QVERIFY(!form_->ServerSocket1->Active());
        QCOMPARE(form_->OpenTestFile->Options(), ofHideReadOnly | ofFileMustExist | ofEnableSizing);
        QCOMPARE(form_->OpenTestFile->FileName(), QString());
    }

    void portDialogNotConfirmed_data() {
        QTest::addColumn<PortAnswer>("answer");
        QTest::newRow("Cancel") << PortAnswer::Cancel;
        QTest::newRow("Esc on a button") << PortAnswer::EscOnButton;
        QTest::newRow("window-system close") << PortAnswer::WindowClose;
    }
    void portDialogNotConfirmed() {
        QFETCH(PortAnswer, answer);
        const int port = FreePort();
        // A valid file is supplied although it must not be asked for: the list of modals below
        // shows that the open-file dialog never came up.
        const Seen seen = Click({QString::number(port), answer, file_});
        QCOMPARE(seen.modals, (QStringList{"fPortSelect", "MessageDlg"}));
        QCOMPARE(seen.messages, QStringList{"Server did not start!"});
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Start"));
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port 80"));
        QCOMPARE(form_->ServerSocket1->Port(), 80);
        QCOMPARE(form_->OpenTestFile->FileName(), QString());
        QVERIFY(!form_->ServerSocket1->Active());
        QVERIFY(!Listening(port));
        QCOMPARE(LivePortDialogs(), 0);
    }

    void noFileChosen() {
        const int port = FreePort();
        const Seen seen = Click({QString::number(port), PortAnswer::Ok, QString()});
        QCOMPARE(seen.modals, (QStringList{"fPortSelect", "OpenDialog", "MessageDlg"}));
        QCOMPARE(seen.messages, QStringList{"Could not start server.\nNo file was selected"});
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Start"));
        // The port was confirmed with OK, yet it is not applied until a file is chosen too, so the
        // socket and the label stay at 80.
        QCOMPARE(form_->ServerSocket1->Port(), 80);
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port 80"));
        QVERIFY(!Listening(port));
        QCOMPARE(LivePortDialogs(), 0);
    }

    void startThenStop() {
        const int port = FreePort();
        const QString large = LargeFile();
        const Seen started = Start(port, large);
        QCOMPARE(started.modals, (QStringList{"fPortSelect", "OpenDialog"}));
        QCOMPARE(started.portOffered, QStringLiteral("80"));
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Stop"));
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port %1").arg(port));
        QCOMPARE(form_->ServerSocket1->Port(), port);
        QCOMPARE(form_->OpenTestFile->FileName(), large);
        QVERIFY(form_->ServerSocket1->Active());
        QVERIFY(Listening(port));
        QCOMPARE(LivePortDialogs(), 0);

        TLoopbackPeer client(port, QStringLiteral("127.0.0.1"), 4096);
        QVERIFY(client.Connected());
        // Waiting here runs the event loop, without which the form could not accept the client.
        QTRY_COMPARE(form_->ServerSocket1->ActiveConnections(), 1);
        QTRY_COMPARE(form_->Label1->Caption(), QStringLiteral("Connected..."));
        const int logLines = form_->mmStatus->Lines().Count();
        // While the server runs, the same button stops it and asks nothing, so the default press
        // is never used.
        const Seen stopped = Click();
        QVERIFY(stopped.modals.isEmpty());
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Start"));
        QVERIFY(!form_->ServerSocket1->Active());
        QVERIFY(!Listening(port));
        // The end of the stream is visible only after the data sent before it has been read, so
        // each retry drains the client and then tests for the end. The inner parentheses make the
        // two calls one comma expression whose value is Finished().
        QTRY_VERIFY((client.ReadAvailable(), client.Finished()));
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port %1").arg(port));
        QCOMPARE(form_->Label1->Caption(), QStringLiteral("Connected..."));
        QCOMPARE(form_->mmStatus->Lines().Count(), logLines); // no disconnect line for what Stop closed
        QCOMPARE(form_->ServerSocket1->Port(), port);
        QCOMPARE(form_->OpenTestFile->FileName(), large);
    }

    void portInUse() {
        // Holds the port from within this process until the test returns, so it is still taken
        // during the second press.
        TServerSocket otherProgram;
        otherProgram.SetPort(FreePort());
        otherProgram.SetActive(true);
        const int port = otherProgram.Port();

        const Seen failed = Start(port, file_);
        // The error box follows both dialogs: binding is tried only once a port and a file are
        // known.
        QCOMPARE(failed.modals, (QStringList{"fPortSelect", "OpenDialog", "DefaultErrorBox"}));
        QCOMPARE(
            failed.messages,
            QStringList{QStringLiteral("Windows socket error: Address already in use (%1), on API 'bind'")
                            .arg(EADDRINUSE)});
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Start"));
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port %1").arg(port));
        // Unlike a cancelled dialog, a failed bind comes after the choices were applied, so the
        // new port, label and file remain although the server is stopped.
        QCOMPARE(form_->ServerSocket1->Port(), port);
        QCOMPARE(form_->OpenTestFile->FileName(), file_);
        QVERIFY(!form_->ServerSocket1->Active());
        QCOMPARE(LivePortDialogs(), 0);

        // Still stopped: the next press asks for a port again.
        const Seen again = Click({QString(), PortAnswer::Cancel, QString()});
        QCOMPARE(again.modals, (QStringList{"fPortSelect", "MessageDlg"}));
        // The socket's port is now the one that failed, but the dialog offers 80 again: the offer
        // does not follow the last port.
        QCOMPARE(again.portOffered, QStringLiteral("80"));
    }

    void restartAtOnceOnTheSamePort() {
        const int port = FreePort();
        Start(port, LargeFile());
        {
            // The inner block ends this client before the restart. Stop closes the server's end
            // first, which can leave the old connection in TCP's TIME_WAIT state on this port; the
            // new listener has to bind in spite of it.
            TLoopbackPeer client(port, QStringLiteral("127.0.0.1"), 4096);
            QTRY_COMPARE(form_->ServerSocket1->ActiveConnections(), 1);
            Click();
            QTRY_VERIFY((client.ReadAvailable(), client.Finished()));
        }
        const Seen restarted = Start(port, file_);
        // An empty list means no error box about an address in use.
        QCOMPARE(restarted.messages, QStringList());
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Stop"));
        QVERIFY(Listening(port));
    }

    void secondStartOffers80AndTheLastFile() {
        const int first = FreePort();
        Start(first, file_);
        Click();
        const int second = FreePort();
        const Seen seen = Start(second, otherFile_);
        QCOMPARE(seen.portOffered, QStringLiteral("80"));
        // The dialog shows name and folder apart: for the first file that is "first.bin" in the
        // edit field and the scratch directory as the folder.
        QCOMPARE(seen.filePreselected, QFileInfo(file_).fileName());
        QCOMPARE(seen.folderPreselected, QFileInfo(file_).absolutePath());
        QCOMPARE(form_->OpenTestFile->FileName(), otherFile_);
        QCOMPARE(form_->ServerSocket1->Port(), second);
        QVERIFY(Listening(second));
    }

    void cancelledFileDialogKeepsTheEarlierFile() {
        const int port = FreePort();
        Start(port, file_);
        Click();
        const Seen cancelled = Click({QString::number(FreePort()), PortAnswer::Ok, QString()});
        QCOMPARE(cancelled.messages, QStringList{"Could not start server.\nNo file was selected"});
        QCOMPARE(form_->OpenTestFile->FileName(), file_);
        // The second port was typed and confirmed, but cancelling the file dialog discards it, so
        // the port of the first start remains.
        QCOMPARE(form_->ServerSocket1->Port(), port);
        const Seen next = Start(FreePort(), file_);
        QCOMPARE(next.filePreselected, QFileInfo(file_).fileName());
    }

    // Linux refuses ports below 1024 to users without the right to bind them, port 80 included.
    void defaultPortWithoutPrivilege() {
        // Ports from this limit upward are open to all users. With a limit of 1024 port 80 is
        // refused; with 80 or less the bind would succeed and there would be no error to check.
        if (UnprivilegedPortStart() <= 80) QSKIP("every port may be taken here");
        const DroppedCapability unprivileged(CAP_NET_BIND_SERVICE);
        if (!unprivileged.Lacking()) QSKIP("cannot drop the right to bind low ports");
        // Typing nothing keeps the offered 80. A file is still needed, because without one the
        // press would end before the bind.
        const Seen seen = Click({QString(), PortAnswer::Ok, file_});
        QCOMPARE(
            seen.messages,
            QStringList{
                QStringLiteral("Windows socket error: Permission denied (%1), on API 'bind'").arg(EACCES)});
        QCOMPARE(form_->btnOperate->text(), QStringLiteral("&Start"));
        QCOMPARE(form_->LblPort->Caption(), QStringLiteral("Using local port 80"));
    }
};

VANTREL_TEST_MAIN(TestServerStart)
#include "tst_serverstart.moc"
