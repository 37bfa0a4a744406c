#pragma once

#include "FileDescriptor.h"
#include "Poller.h"

#include <QTimer>

#include <chrono>
#include <unordered_map>

/// The graceful end of connections that are finished. Each descriptor handed over has its sending
/// side shut down, so the FIN follows the last byte; whatever the client still sends is read and
/// thrown away until the client closes, until it has been quiet for a while, or until a limit, and
/// only then is the descriptor closed. Closing with unread input instead makes the kernel reset the
/// connection and throw away the unsent tail of the transfer.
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

    void Add(TFileDescriptor socket);

private:
    using TClock = std::chrono::steady_clock;
    struct TLinger {
        TFileDescriptor socket;
        TClock::time_point quietUntil;
        TClock::time_point giveUpAt;
        TClock::time_point Deadline() const { return std::min(quietUntil, giveUpAt); }
    };

    void Ready(int fd, uint32_t mask) override;
    void Close(int fd);
    void CloseExpired();
    void Schedule();

    TPoller& poller_;
    std::unordered_map<int, TLinger> lingering_;
    QTimer timer_;
};
