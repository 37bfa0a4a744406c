/*
 * Runs a modal file-open dialog, built afresh for each run from the stored options and the last
 * chosen path. Only an accepted choice replaces that path, so after a cancel the next run starts
 * from the same file.
 */
#include "OpenDialog.h"

#include "Application.h"
#include "DescriptorLimit.h"
#include "Exceptions.h"
#include "ScreenFit.h"

#include <QFileDialog>
#include <QLayout>

TOpenDialog::TOpenDialog(QWidget* owner) : QObject(owner) {}

QWidget* TOpenDialog::Owner() const {
    auto* owner = qobject_cast<QWidget*>(parent());
    return owner ? owner->window() : nullptr;
}

bool TOpenDialog::Execute() {
    if (!DescriptorsFree(kDescriptorsNeeded))
        throw Exception(QStringLiteral("Too many open files to show the file dialog: the limit of open files "
                                       "(ulimit -n) is %1; raise it to start the server")
                            .arg(RaiseDescriptorLimit()));
    QFileDialog dialog(Owner());
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    // Qt's own widget dialog has the layout that the fixed-size branch below dereferences.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options_.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!options_.testFlag(ofEnableSizing)) {
        dialog.setSizeGripEnabled(false);
        dialog.layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
    if (!fileName_.isEmpty()) dialog.selectFile(fileName_);
    // Its first size is the one its layout asks for, which at a large scale outgrows a small screen.
    dialog.resize(dialog.sizeHint());
    FitToScreen(dialog);

    // Lives past exec(), so the dialog's loop counts as one level on every return.
    const TNestingLevel level;
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    // Length is in UTF-16 units: exactly maxPath passes, one more returns false, which the caller
    // cannot tell from a cancel.
    if (chosen.isEmpty() || chosen.front().size() > maxPath) return false;
    fileName_ = chosen.front();
    return true;
}
