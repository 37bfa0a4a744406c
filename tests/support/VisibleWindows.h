#pragma once

#include <QApplication>
#include <QList>
#include <QString>
#include <QWidget>

/// The top-level windows of type `T` on screen now; only those named `objectName` when one is given.
template <class T> QList<T*> VisibleWindows(const QString& objectName = {}) {
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        T* window = qobject_cast<T*>(widget);
        if (window && window->isVisible() && (objectName.isEmpty() || window->objectName() == objectName))
            found << window;
    }
    return found;
}
