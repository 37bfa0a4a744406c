/*
 * Turns an unambiguous shortcut event for a button into an immediate click; returning true keeps
 * Qt's delayed click from following.
 */
#include "AccessKeys.h"

#include <QAbstractButton>
#include <QShortcutEvent>

bool TAccessKeys::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::Shortcut) return false;
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
    button->click();
    return true;
}
