#include "Beep.h"

#include <QApplication>

namespace {
int beeps = 0;
}

void MessageBeep() {
    ++beeps;
    QApplication::beep();
}

int MessageBeepCount() {
    return beeps;
}
