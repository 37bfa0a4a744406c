/*
 * Watches widgets' show, activation and state events without consuming them. A modal window gets
 * its transient parent as it is shown; the main form coming forward restores minimised modal
 * windows.
 */
#include "ModalWindows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

TModalWindows::TModalWindows(std::function<QWidget*()> mainForm) : mainForm_(std::move(mainForm)) {}

bool TModalWindows::eventFilter(QObject* receiver, QEvent* event) {
    if (!receiver->isWidgetType()) return false;
    auto& widget = static_cast<QWidget&>(*receiver);
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped, so the window manager sees the parent at once.
        if (widget.isWindow() && widget.isModal()) TieToBlockedWindow(widget);
        break;
    case QEvent::WindowActivate:
        if (&widget == mainForm_()) BringBack();
        break;
    case QEvent::WindowStateChange:
        // The event also comes when the form is being minimised, which must not bring the modal
        // windows back.
        if (&widget == mainForm_() && !(widget.windowState() & Qt::WindowMinimized)) BringBack();
        break;
    default:
        break;
    }
    return false;
}

void TModalWindows::TieToBlockedWindow(QWidget& modal) const {
    QWindow* window = modal.windowHandle();
    // A transient parent set earlier is kept.
    if (!window || window->transientParent()) return;
    // The window being shown is not yet on Qt's stack of modal windows.
    QWidget* blocked = QApplication::activeModalWidget();
    // With no other modal window active, the main form becomes the parent; if it has no native
    // window yet, the modal stays untied.
    if (!blocked || blocked == &modal) blocked = mainForm_();
    if (!blocked || blocked == &modal || !blocked->windowHandle()) return;
    window->setTransientParent(blocked->windowHandle());
}

void TModalWindows::BringBack() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isModal() && (window->windowState() & Qt::WindowMinimized))
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    top->raise();
    top->activateWindow();
}
