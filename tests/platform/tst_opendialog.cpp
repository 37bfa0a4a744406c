/*
 * Runs TOpenDialog over real files in a fresh temporary folder and checks what Execute returns and
 * which name FileName holds afterwards. Execute blocks while the dialog is open, so each test
 * hands over the user's part beforehand as a callback, which a ModalAnswerer calls with the modal
 * widget. The test class's own Execute wraps that callback in the checks common to all runs and
 * closes the dialog at the end. Qt Test calls init before each test and each data row, so neither
 * files nor dialog state carry over.
 */
#include "ModalAnswerer.h"
#include "OpenDialog.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

/// The open-file dialog over real files in a scratch folder, driven through Qt's dialog widget.
class OpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void choosesAnExistingFile();
    void cancelKeepsTheEarlierFile();
    void preselectsTheCurrentFile();
    void refusesAMissingNameAndStaysOpen();
    void pathLengthLimit_data();
    void pathLengthLimit();
    void sizing_data();
    void sizing();

private:
    QString MakeFile(const QString& path);
    /// Runs Execute with `user` playing the user of Qt's dialog.
    bool Execute(std::function<void(QFileDialog*)> user);

    // Replacing the pointer in init deletes the previous folder with its files, as QTemporaryDir
    // removes its folder on destruction by default.
    std::unique_ptr<QTemporaryDir> scratch_;
    std::unique_ptr<TOpenDialog> openDialog_;
};

void OpenDialogTest::init() {
    scratch_ = std::make_unique<QTemporaryDir>();
    QVERIFY(scratch_->isValid());
    openDialog_ = std::make_unique<TOpenDialog>();
    // These options hold for all tests but sizing, which sets its own for each row.
    openDialog_->SetOptions(ofHideReadOnly | ofFileMustExist | ofEnableSizing);
}

// Creates the parent folders as well, so a path such as sub/b.bin needs no preparation. An open
// that fails or a short write (the text is 10 bytes) gives an empty string.
QString OpenDialogTest::MakeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("test bytes") != 10) return {};
    return path;
}

bool OpenDialogTest::Execute(std::function<void(QFileDialog*)> user) {
    ModalAnswerer answerer([user](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // A failed check inside the callback returns from the callback only; the failure is
        // recorded and Execute still has to come back.
        QVERIFY(dialog);
        // Whatever step fails, the dialog is closed so that Execute returns.
        const auto closeAfterwards = qScopeGuard([dialog] { dialog->close(); });
        QCOMPARE(dialog->objectName(), QStringLiteral("OpenDialog"));
        // The steps find the name field as a child widget, which only Qt's own dialog has; a
        // native one would offer nothing to type into.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        user(dialog);
    });
    return openDialog_->Execute();
}

/// Types `name` (or a full path) into the dialog's name field and presses Enter.
static void Choose(QFileDialog* dialog, const QString& name) {
    // This is the object name that Qt gives the name field of its widget dialog.
    auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(nameEdit);
    nameEdit->setText(name);
    QTest::keyClick(nameEdit, Qt::Key_Return);
}

void OpenDialogTest::choosesAnExistingFile() {
    const QString path = MakeFile(scratch_->filePath(QStringLiteral("test.bin")));
    QVERIFY(Execute([path](QFileDialog* dialog) { Choose(dialog, path); }));
    QCOMPARE(openDialog_->FileName(), path);
}

void OpenDialogTest::cancelKeepsTheEarlierFile() {
    const QString earlier = MakeFile(scratch_->filePath(QStringLiteral("earlier.bin")));
    openDialog_->SetFileName(earlier);
    // Escape rejects the dialog, so Execute must return false and leave the name set above alone.
    QVERIFY(!Execute([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }));
    QCOMPARE(openDialog_->FileName(), earlier);
}

void OpenDialogTest::preselectsTheCurrentFile() {
    MakeFile(scratch_->filePath(QStringLiteral("a.bin")));
    // The current file lies one folder below the scratch folder, so the directory check fails if
    // the dialog merely opens in the parent.
    const QString current = MakeFile(scratch_->filePath(QStringLiteral("sub/b.bin")));
    openDialog_->SetFileName(current);
    QVERIFY(Execute([this](QFileDialog* dialog) {
        QCOMPARE(dialog->directory().absolutePath(), scratch_->filePath(QStringLiteral("sub")));
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                 QStringLiteral("b.bin"));
        // Return without typing accepts the preselected name, which shows that it is a working
        // choice and not just displayed text.
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
    }));
    QCOMPARE(openDialog_->FileName(), current);
}

void OpenDialogTest::refusesAMissingNameAndStaysOpen() {
    const QString existing = MakeFile(scratch_->filePath(QStringLiteral("there.bin")));
    QVERIFY(Execute([existing](QFileDialog* dialog) {
        // The refusal is a message box of its own over the dialog, answered by a second user.
        QString refusal;
        // Lives until the callback ends, inside the outer answerer's call. The first Choose
        // returns only after the box is answered, so the text is already filled in when it is
        // checked.
        ModalAnswerer refusalUser([&refusal](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                refusal = box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        Choose(dialog, QStringLiteral("missing.bin"));
        // Fails too when no box came up, since the text is then still empty.
        QVERIFY(refusal.contains(QStringLiteral("missing.bin")));
        QVERIFY(dialog->isVisible());
        // A full path to a real file ends the dialog, so the outer Execute returns true after the
        // refusal.
        Choose(dialog, existing);
    }));
    QCOMPARE(openDialog_->FileName(), existing);
}

void OpenDialogTest::pathLengthLimit_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    // The two rows sit on either side of the limit: 259 is the longest path taken, 260 the
    // shortest refused.
    QTest::newRow("259 characters") << 259 << true;
    QTest::newRow("260 characters") << 260 << false;
}

void OpenDialogTest::pathLengthLimit() {
    QFETCH(int, length);
    QFETCH(bool, accepted);
    const QString earlier = MakeFile(scratch_->filePath(QStringLiteral("earlier.bin")));
    openDialog_->SetFileName(earlier);
    const QString prefix = scratch_->path() + QStringLiteral("/");
    const QString leaf = QStringLiteral("/f.bin");
    // The folder name fills up whatever length the scratch path leaves. With a scratch path of 20
    // characters, the prefix has 21 and the leaf 6, so 259 needs a folder name of 232.
    const qsizetype folderLength = length - prefix.size() - leaf.size();
    // The filler is a single folder name, and common Linux file systems allow at most 255 bytes
    // for one.
    QVERIFY(folderLength > 0 && folderLength < 256);
    const QString path = MakeFile(prefix + QString(folderLength, u'd') + leaf);
    // Also catches a file that could not be made, because MakeFile then returns an empty path.
    QCOMPARE(path.size(), length);

    // The file exists in both rows, so length alone decides. In the refused row Execute returns
    // false and the earlier name must survive.
    QCOMPARE(Execute([path](QFileDialog* dialog) { Choose(dialog, path); }), accepted);
    QCOMPARE(openDialog_->FileName(), accepted ? path : earlier);
}

void OpenDialogTest::sizing_data() {
    QTest::addColumn<bool>("enableSizing");
    QTest::newRow("ofEnableSizing") << true;
    QTest::newRow("without ofEnableSizing") << false;
}

void OpenDialogTest::sizing() {
    QFETCH(bool, enableSizing);
    openDialog_->SetOptions(enableSizing ? ofHideReadOnly | ofFileMustExist | ofEnableSizing
                                         : ofHideReadOnly | ofFileMustExist);
    Execute([enableSizing](QFileDialog* dialog) {
        // A window of fixed size has equal minimum and maximum sizes, so a difference means that
        // it can be resized.
        QCOMPARE(dialog->minimumSize() != dialog->maximumSize(), enableSizing);
        QCOMPARE(dialog->isSizeGripEnabled(), enableSizing);
        dialog->reject();
    });
}

VANTREL_TEST_MAIN(OpenDialogTest)
#include "tst_opendialog.moc"
