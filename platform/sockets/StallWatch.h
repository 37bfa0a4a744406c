#pragma once

#include "SendProgress.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

/// Watches one transfer for a client that has stopped taking bytes. While it runs, the send queue is
/// looked at every TSendProgress::kLookInterval; once it has not shrunk for Limit(), `stalled` runs,
/// once, from the timer (inside the handler guard), and the watch stops. A slow reader that still
/// takes bytes is never stalled, however slow. The timer runs only while a transfer is watched.
class TStallWatch {
public:
    explicit TStallWatch(std::function<void()> stalled);
    TStallWatch(const TStallWatch&) = delete;
    TStallWatch& operator=(const TStallWatch&) = delete;

    /// The transfer on `fd` begins; its beginning counts as progress.
    void Start(int fd);
    /// The client took bytes just now (space came free in the send queue).
    void Progressed();
    void Stop();

    /// TSendProgress::kStallLimit unless a test set another.
    static std::chrono::milliseconds Limit();
    /// For tests, which cannot wait the real limit: the limit of every look from now on.
    static void SetLimit(std::chrono::milliseconds limit);

private:
    void Look();
    void Schedule();

    std::function<void()> stalled_;
    std::optional<TSendProgress> progress_;
    QTimer timer_;
};
