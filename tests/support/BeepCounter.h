#pragma once

#include "Beep.h"

/// Counts the beeps sounded while it lives: the only sign, on a display without sound, that a
/// control refused a key rather than ignored it.
class TBeepCounter {
public:
    TBeepCounter() {
        SetBeepListener([this] { ++beeps_; });
    }
    ~TBeepCounter() { SetBeepListener({}); }
    TBeepCounter(const TBeepCounter&) = delete;
    TBeepCounter& operator=(const TBeepCounter&) = delete;

    int Beeps() const { return beeps_; }

private:
    int beeps_ = 0;
};
