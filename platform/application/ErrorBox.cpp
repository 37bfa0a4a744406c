/*
 * Shows a failure's text in a critical box run through RunModalBox.
 */
#include "ErrorBox.h"

#include "ModalBox.h"

#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    // "Failed" gains a period, "Failed!" does not: '!' is 33, below '.' at 46.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void ShowErrorBox(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Critical, title, ErrorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("DefaultErrorBox"));
    RunModalBox(box);
}
