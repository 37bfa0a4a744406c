#include "ModalAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

ModalAnswerer::ModalAnswerer(Answer answer) : answer_(std::move(answer)) {
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
    timer_.start(10);
}

QStringList ModalAnswerer::Texts() const {
    QStringList texts;
    for (const Seen& seen : seen_)
        texts << seen.text;
    return texts;
}

bool ModalAnswerer::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::Show && receiver->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(receiver);
        if (widget->isWindow() && widget->isModal()) Record(widget);
    }
    return false;
}

void ModalAnswerer::Record(QWidget* modal) {
    if (recorded_.contains(modal)) return;
    recorded_.append(modal);
    auto* box = qobject_cast<QMessageBox*>(modal);
    seen_.append({modal->objectName(), modal->windowTitle(), box ? box->text() : QString()});
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || answered_.contains(modal)) return;
    answered_.append(modal);
    Record(modal);
    if (!answer_) return Dismiss(modal);
    const QPointer<QWidget> answered(modal);
    answer_(modal);
    // A check that failed in the answer left it before the window was closed: the code under test
    // would wait in its loop until the test's time limit, instead of going on to fail at once.
    if (answered && answered->isVisible() && QTest::currentTestFailed()) Dismiss(answered);
}

void ModalAnswerer::Dismiss(QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box && box->button(QMessageBox::Ok)) {
        box->button(QMessageBox::Ok)->click();
    } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && !box) {
        dialog->reject();
    } else {
        modal->close();
    }
}
