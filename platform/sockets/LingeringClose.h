#pragma once

#include "FileDescriptor.h"
#include "Poller.h"
#include "SendProgress.h"

#include <QTimer>

#include <chrono>
#include <unordered_map>

/// The graceful end of connections that are finished. Each descriptor handed over has its sending
/// side shut down, so the FIN follows the last byte; whatever the client still sends is read and
/// thrown away, and only when the client closes or a limit is reached is the descriptor closed.
/// Closing with unread input instead makes the kernel reset the connection and throw away the
/// unsent tail of the transfer.
///
/// The limits count from the last progress of the send queue (the bytes the kernel still holds for
/// the client, watched by TSendProgress): a slow reader keeps its connection as long as it takes
/// bytes, however long that is. While the queue holds bytes, the client goes after kQuietLimit
/// without input or progress, or after TSendProgress::kStallLimit without progress; once the queue
/// is empty, after kQuietLimit without input or kTotalLimit in all. The queue is looked at whenever
/// input arrives, every TSendProgress::kLookInterval while it holds bytes, and when a limit falls due.
///
/// Owns the descriptors. The timer runs only while some descriptor lingers.
class TLingeringClose final : private TPollable {
public:
    static constexpr std::chrono::milliseconds kQuietLimit{5000};
    static constexpr std::chrono::milliseconds kTotalLimit{30000};

    explicit TLingeringClose(TPoller& poller);
    /// Closes every descriptor still lingering at once.
    ~TLingeringClose();
    TLingeringClose(const TLingeringClose&) = delete;
    TLingeringClose& operator=(const TLingeringClose&) = delete;

    /// Takes `socket`; raises when it cannot be watched, and then closes it at once.
    void Add(TFileDescriptor socket);

private:
    using TClock = TSendProgress::TClock;
    struct TLinger {
        TFileDescriptor socket;
        TSendProgress progress;      // at first, the hand-over counts as progress
        TClock::time_point lastSign; // input arrived or the queue shrank
        TClock::time_point Deadline() const;
        TClock::time_point NextLook() const;
        void Look(TClock::time_point now);
    };

    void Ready(int fd, uint32_t mask) override;
    void Close(int fd);
    void CloseExpired();
    void Schedule();

    TPoller& poller_;
    std::unordered_map<int, TLinger> lingering_;
    QTimer timer_;
};
