/*
 * Sounds the application's beep and then calls the single stored listener, if there is one;
 * setting another replaces it.
 */
#include "Beep.h"

#include <QApplication>

#include <utility>

namespace {
std::function<void()>& Listener() {
    static std::function<void()> listener;
    return listener;
}
} // namespace

void MessageBeep() {
    QApplication::beep();
    if (Listener()) Listener()();
}

void SetBeepListener(std::function<void()> listener) {
    Listener() = std::move(listener);
}
