#pragma once

#include <chrono>

/// How a connection's send queue (the bytes the kernel holds that the client has not taken yet)
/// moves, learned by looking at it now and then. A shrink is dated to the look before the one that
/// saw it, the earliest it can have happened, so that the time between two looks never lengthens a
/// limit counted from the last progress. Does not own the descriptor.
class TSendProgress {
public:
    using TClock = std::chrono::steady_clock;
    /// How long a queue that holds bytes may go without shrinking before its client counts as gone.
    static constexpr std::chrono::milliseconds kStallLimit{60000};
    /// How often a queue that holds bytes is looked at.
    static constexpr std::chrono::milliseconds kLookInterval{1000};

    /// The first look, which counts as progress.
    TSendProgress(int fd, TClock::time_point now);

    /// The client took bytes at `now`, seen as it happened: progress, and a fresh look.
    void Progressed(TClock::time_point now);
    /// Looks at the queue; whether it shrank since the last look.
    bool Look(TClock::time_point now);

    int Unsent() const { return unsent_; }
    TClock::time_point LastProgress() const { return lastProgress_; }
    TClock::time_point NextLook() const { return lastLook_ + kLookInterval; }

private:
    int fd_;
    int unsent_;
    TClock::time_point lastProgress_;
    TClock::time_point lastLook_;
};
