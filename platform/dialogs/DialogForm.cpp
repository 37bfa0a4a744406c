/*
 * Runs a modal form whose loop counts as nesting, and sends a plain Esc to its cancel button
 * instead of QDialog's own handling.
 */
#include "DialogForm.h"

#include "Application.h"
#include "BitBtn.h"

#include <QKeyEvent>
#include <QPixmap>

#include <algorithm>

namespace {

/// Window managers draw the application's icon, or one of their own, on a window that has none.
QIcon SeeThroughIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

} // namespace

TDialogForm::TDialogForm(QWidget* parent) : QDialog(parent) {
    setWindowIcon(SeeThroughIcon());
}

TModalResult TDialogForm::ShowModal() {
    const TNestingLevel level;
    const int result = exec();
    // The loop can end without a result, so callers get mrCancel and never mrNone.
    return result == mrNone ? mrCancel : result;
}

void TDialogForm::Release() {
    deleteLater();
}

void TDialogForm::reject() {
    // QDialog's handling of a window close request ends here too.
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
    // Without a usable cancel button the key is swallowed, since the base class would call
    // reject() and close the form.
    if (cancel != buttons.end()) (*cancel)->click();
}
