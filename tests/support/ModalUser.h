#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

/// Closes `modal` if it is still open a while from now, and any modal window opened over it first.
inline void CloseWhenLeftOpen(QWidget* modal) {
    QTimer::singleShot(15000, modal, [modal] {
        if (!modal->isVisible()) return;
        QWidget* top = QApplication::activeModalWidget();
        qWarning("%s was left open; closing it", top->metaObject()->className());
        top->close();
        CloseWhenLeftOpen(modal);
    });
}

/// Plays the user of a modal window: as soon as the active modal window is `key` (its object name
/// or its class name) and has the focus, `user` runs once with it, from inside its modal loop.
/// Watching by polling never blocks a loop, so several users can wait for windows that open one
/// after another. A window still open a while later is closed, so a failed step ends the test
/// rather than hanging it.
inline void WhenModal(const QString& key, std::function<void(QWidget*)> user) {
    auto* watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, watch, [watch, key, user = std::move(user)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow()) return;
        if (modal->objectName() != key && QLatin1String(modal->metaObject()->className()) != key) return;
        watch->stop();
        watch->deleteLater();
        CloseWhenLeftOpen(modal);
        user(modal);
    });
    watch->start(5);
}
