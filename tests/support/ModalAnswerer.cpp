#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

ModalAnswerer::ModalAnswerer(Answer answer) : answer_(std::move(answer)) {
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
    timer_.start(10);
}

QStringList ModalAnswerer::Texts() const {
    QStringList texts;
    for (const Seen& seen : seen_)
        texts << seen.text;
    return texts;
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || answered_.contains(modal)) return;
    answered_.append(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    seen_.append({modal->objectName(), modal->windowTitle(), box ? box->text() : QString()});
    if (answer_) {
        answer_(modal);
    } else if (box && box->button(QMessageBox::Ok)) {
        box->button(QMessageBox::Ok)->click();
    } else if (box) {
        box->close();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    }
}
