#pragma once

#include "FileDescriptor.h"
#include "NotificationTarget.h"
#include "Poller.h"
#include "ProgressWatch.h"
#include "SocketEvents.h"
#include "Stream.h"

#include <QString>

#include <chrono>
#include <memory>

class TPeerName;
class TSocketLoop;

/// One TCP connection, driven by the socket queue with the rules of window-message sockets: a read
/// notification once (re-enabled only by reading, which nothing here does), a write notification
/// right after the accept and afterwards only when a send met would-block and space came free, a
/// close notification once. Its events go to the owner's handlers through Event and Error.
///
/// Any handler may close or release any connection, this one included, and pump nested: after every
/// call out, a member function re-checks that the object still exists before touching it. Owns its
/// descriptor and the stream handed over.
class TCustomWinSocket : public TNotificationTarget, private TPollable {
public:
    static constexpr int64_t kPieceSize = 4096; // the most that one send offers
    /// A sending run hands the loop back after this long, as loopback rarely says would-block; a time,
    /// not a byte count, bounds the window's wait at any speed: within 50 ms, at under 1 % of throughput.
    static constexpr std::chrono::microseconds kSendSlice{5000};
    static constexpr int kPiecesPerLook = 16; // pieces sent between two looks at the clock

    /// Sets the slice of every sending run from now on (the benchmarks compare runs that never hand
    /// the loop back, with a slice longer than any transfer).
    static void SetSendSlice(std::chrono::microseconds slice);

    /// Closes at once, silently, and then frees any stream.
    ~TCustomWinSocket() override;

    /// The peer's host name as TPeerName::Take gives it (only the first call waits, at most until
    /// kReverseLookupDeadline); empty without a trusted name in time, or once closed. Raises the socket
    /// error naming "getpeername" when the transport cannot tell the peer (after a reset).
    QString RemoteHost() const;
    /// The peer's IPv4 address in dotted decimal; empty once closed; raises like RemoteHost.
    QString RemoteAddress() const;

    /// Sends `stream` from its position to its end without blocking, then closes by the close sequence;
    /// false, nothing sent, while closed, closing or already sending. Frees the stream on every path.
    /// Some may leave within this call, the rest on write notifications, which then skip the handlers.
    /// A send error other than a reset reaches the error handler, closes and raises EAbort (dropped
    /// silently); so does a client that takes nothing for TProgressWatch::StallLimit(), from a timer, then
    /// closed abortively. A reset frees descriptor and stream at once and comes later as a close
    /// notification's error; the connection stays until its owner closes it.
    bool SendStreamThenDrop(std::unique_ptr<TStream> stream);

    /// Still open: neither closed by the close sequence nor released.
    bool Connected() const { return socket_.Valid(); }

    /// Closes at once with a reset, silently, if still open: a client that cannot be served sees an
    /// error instead of an orderly end that reads as an empty file.
    void CloseWithReset();

protected:
    /// Starts watching `socket` and queues its first write notification.
    TCustomWinSocket(TSocketLoop& loop, TFileDescriptor socket);

    /// Runs the owner's handler of `event`.
    virtual void Event(TSocketEvent event) = 0;
    /// Runs the owner's error handler, which sets `code` to 0 when it has handled the error.
    virtual void Error(TErrorEvent event, int& code) = 0;
    /// The posted release request arrived: the owner frees this connection.
    virtual void Release() = 0;

private:
    void HandleNotification(TNotificationKind kind, int error) override;
    void Ready(int fd, uint32_t mask) override;
    void SetInterest(uint32_t interest);
    void SendRun();
    void WaitForSpace();
    void SendFailed(int error);
    void TransportFailed(int error);
    void RaiseAsyncError(TErrorEvent event, int code);
    void Disconnect();
    void CloseThenReleaseCopy();
    void ResumeTransfer();
    void TransferStalled();
    void ReleaseTransport();
    TFileDescriptor DropTransport();
    void EndTransfer();
    void CloseTransport(TFileDescriptor socket);

    TSocketLoop& loop_;
    TFileDescriptor socket_;
    mutable std::unique_ptr<TPeerName> peerName_; // while the transport is open; asking moves it on
    std::unique_ptr<TStream> stream_;             // the transfer pending, if any
    uint32_t interest_ = pmInput | pmPeerClosed;
    bool disconnecting_ = false;  // the disconnect event is running
    bool failureNoticed_ = false; // a transport failure has been reported or queued
    bool released_ = false;       // the transport was let go after a reset, before the report
    bool abortive_ = false;       // the transfer was given up on: no lingering close
    TProgressWatch stall_{[this] { TransferStalled(); }};
};
