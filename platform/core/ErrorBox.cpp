/*
 * Shows a message in a modal critical box, punctuated first by its last character.
 */
#include "ErrorBox.h"

#include "Application.h"

#include <QMessageBox>

QString ErrorBoxText(const QString& message) {
    // Compares character codes: "Disk full" gains a full stop, while "Done." and "Stop!" stay as
    // they are.
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void ShowErrorBox(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Critical, title, ErrorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("DefaultErrorBox"));
    box.setTextFormat(Qt::PlainText); // messages carry file names and system texts from outside
    box.setWindowModality(Qt::ApplicationModal);
    const TNestingLevel level;
    box.exec();
}
