#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

/// Watches one connection for a client that has gone without closing: `gone` runs, once, from the
/// watch's timer (inside the handler guard), when the send queue (the bytes the kernel holds that the
/// client has not taken yet) has not shrunk for StallLimit(), or, given a quiet limit, when the client
/// has neither taken bytes nor sent any for that long. A slow reader that still takes bytes never
/// goes, however slow.
///
/// The queue is looked at every kLookInterval while it holds bytes. A shrink is dated to the look
/// before the one that saw it, the earliest it can have happened, so that the time between two looks
/// never lengthens a limit. What the connection reports only moves a time: the timer, armed for the
/// next look or the deadline as it stood, finds the deadline moved when it fires and is re-armed then,
/// so each report costs the same however many connections are watched. The timer runs only while the
/// watch does. Does not own the descriptor.
class TProgressWatch {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kStallLimit{60000};
    static constexpr std::chrono::milliseconds kLookInterval{1000};

    explicit TProgressWatch(std::function<void()> gone);
    TProgressWatch(const TProgressWatch&) = delete;
    TProgressWatch& operator=(const TProgressWatch&) = delete;

    /// Watches the queue of `fd` from now, which counts as progress.
    void Start(int fd, std::optional<std::chrono::milliseconds> quietLimit = std::nullopt);
    /// The client took bytes just now (space came free in the queue).
    void Progressed();
    /// Bytes were queued just now: what the queue holds is learned afresh.
    void Queued();
    /// The client sent something just now.
    void Heard() { lastSign_ = TClock::now(); }
    void Stop();

    /// kStallLimit unless a test set another.
    static std::chrono::milliseconds StallLimit();
    /// For tests, which cannot wait the real limit: the stall limit of every watch from now on.
    static void SetStallLimit(std::chrono::milliseconds limit);

private:
    void Look(TClock::time_point now);
    void Due();
    void Schedule(TClock::time_point now);
    TClock::time_point Deadline() const;

    std::function<void()> gone_;
    int fd_ = -1;
    std::optional<std::chrono::milliseconds> quietLimit_;
    int unsent_ = 0;
    TClock::time_point lastLook_;
    TClock::time_point lastProgress_;
    TClock::time_point lastSign_; // progress, or bytes from the client
    QTimer timer_;
};
