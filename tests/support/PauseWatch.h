#pragma once

#include "Sleep.h"

#include <functional>
#include <utility>

/// The program's pauses seen from the test while it lives: how many began, and an action of the
/// test's run at the start of the next one, on the pausing thread, which then sleeps on. What the
/// action does is met by the program where it would meet the same done by a client or the user
/// during the pause; the test needs no clock to be there in time. One lives at a time: the pause
/// has one hook.
class TPauseWatch {
public:
    TPauseWatch() {
        SetSleepStartHook([this] { Starts(); });
    }
    ~TPauseWatch() { SetSleepStartHook({}); }
    TPauseWatch(const TPauseWatch&) = delete;
    TPauseWatch& operator=(const TPauseWatch&) = delete;

    void AtNextPause(std::function<void()> action) { pending_ = std::move(action); }
    /// The pauses begun so far.
    int Pauses() const { return pauses_; }

private:
    void Starts() {
        ++pauses_;
        if (pending_) std::exchange(pending_, {})();
    }

    std::function<void()> pending_;
    int pauses_ = 0;
};
