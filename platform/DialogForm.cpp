/*
 * Runs a form as one modal nesting level and turns plain Escape into a click on its first visible,
 * enabled cancel button; without one, Escape does nothing.
 */
#include "platform/DialogForm.h"

#include "platform/Application.h"
#include "platform/BitBtn.h"

#include <QKeyEvent>

#include <algorithm>

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent) {}

TModalResult TDialogForm::ShowModal() {
    const TNestingLevel level;
    const int result = exec();
    // Callers never receive mrNone: a form that ends without a choice counts as cancelled.
    return result == mrNone ? mrCancel : result;
}

void TDialogForm::Release() {
    deleteLater();
}

void TDialogForm::reject() {
    // QDialog's close event lands here too, so the window's close button also yields mrCancel.
    done(mrCancel);
}

void TDialogForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    const auto buttons = findChildren<TBitBtn*>();
    const auto cancel = std::find_if(buttons.begin(), buttons.end(), [](const TBitBtn* button) {
        return button->Cancel() && button->isVisible() && button->isEnabled();
    });
    if (cancel != buttons.end()) (*cancel)->click();
}
