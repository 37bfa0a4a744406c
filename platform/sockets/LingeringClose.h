#pragma once

#include "FileDescriptor.h"
#include "Poller.h"
#include "ProgressWatch.h"

#include <chrono>
#include <unordered_map>

/// The graceful end of connections that are finished. Each descriptor handed over has its sending
/// side shut down, so the FIN follows the last byte; whatever the client still sends is read and
/// thrown away, and only when the client closes or its progress watch says it has gone is the
/// descriptor closed. Closing with unread input instead makes the kernel reset the connection and
/// throw away the unsent tail of the transfer.
///
/// A descriptor goes after kQuietLimit in which the client neither took bytes nor sent any, or after
/// the stall limit without taking bytes, as a transfer does: a slow reader keeps its connection as
/// long as it takes bytes, however long that is. Closing a quiet one does not cut it off: the kernel
/// still sends it what it holds, as long as the client sends nothing more.
///
/// Owns the descriptors. Each has a watch of its own, so that what one client does costs the same
/// however many linger; no timer runs while none does.
class TLingeringClose final : private TPollable {
public:
    static constexpr std::chrono::milliseconds kQuietLimit{5000};

    explicit TLingeringClose(TPoller& poller);
    /// Closes every descriptor still lingering at once.
    ~TLingeringClose();
    TLingeringClose(const TLingeringClose&) = delete;
    TLingeringClose& operator=(const TLingeringClose&) = delete;

    /// Takes `socket`; raises when it cannot be watched, and then closes it at once.
    void Add(TFileDescriptor socket);

private:
    struct TLinger {
        TLinger(TFileDescriptor handedOver, std::function<void()> gone);
        TFileDescriptor socket;
        TProgressWatch watch; // at first, the hand-over counts as progress
    };

    void Ready(int fd, uint32_t mask) override;
    void Close(int fd);

    TPoller& poller_;
    std::unordered_map<int, TLinger> lingering_;
};
