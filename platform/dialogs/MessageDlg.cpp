#include "MessageDlg.h"

#include "ModalBox.h"

#include <QMessageBox>
#include <QPushButton>

// The box has no parent, so Qt centres it on the screen rather than over the active window.
TModalResult MessageDlg(const QString& msg, TMsgDlgType, TMsgDlgButtons, int) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
                    QString(msg).replace(u"\r\n"_qs, u"\n"_qs), QMessageBox::NoButton);
    box.setObjectName(QStringLiteral("MessageDlg"));
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    RunModalBox(box);
    return mrOk;
}
