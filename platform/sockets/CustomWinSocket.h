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
    static constexpr int64_t kPieceSize = 4096;
    /// How long one sending run may go on before it hands the event loop back: on loopback the
    /// transport almost never says would-block, and a run that went on to the end would keep the
    /// window and every other transfer waiting for the whole file. A time and not a count of bytes,
    /// so that the wait is bounded however fast the machine and the client are; short enough that a
    /// handful of transfers at once still leave the window answering well within 50 ms, long enough
    /// that the turns of the loop cost under a percent of the throughput.
    static constexpr std::chrono::microseconds kSendSlice{5000};
    static constexpr int kPiecesPerLook = 16;

    /// Sets the slice of every sending run from now on (the benchmarks compare runs that never hand
    /// the loop back, with a slice longer than any transfer).
    static void SetSendSlice(std::chrono::microseconds slice);

    /// Closes at once, silently, and then frees any stream.
    ~TCustomWinSocket() override;

    /// The peer's host name by a reverse lookup on this thread, bounded by kReverseLookupDeadline;
    /// empty when the address has no usable name, when none came in time and once the connection is
    /// closed. Raises the socket error naming "getpeername" when the
    /// transport cannot tell the peer (after a reset, for instance).
    QString RemoteHost() const;
    /// The peer's IPv4 address in dotted decimal; empty once closed; raises like RemoteHost.
    QString RemoteAddress() const;

    /// Takes `stream` if the connection is open and has no transfer pending, sends it from its position
    /// to its end in pieces of at most kPieceSize bytes, each offered once without blocking, resuming
    /// on write notifications (which then do not reach the handlers), and closes by the close
    /// sequence after the last byte. A run that has sent for kSendSlice without meeting would-block
    /// resumes once the event loop has handled what waits. Some or all of it may leave within this
    /// call. From the call on the connection owns the stream and frees it on every path. Returns
    /// whether it was taken.
    /// A send failing other than by would-block or a reset closes by the close sequence and then
    /// raises EAbort, which ends the calling handler silently. A client that takes no byte for
    /// TProgressWatch::StallLimit() while bytes remain fails the same way, from a timer, and is then
    /// closed abortively, so that the kernel frees what it holds for it at once. A reset is reported
    /// later, by the queue, as the asynchronous error a close notification carries; the connection
    /// keeps its place until its owner closes it, but its descriptor and the stream go when the reset
    /// is seen.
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
    void EndTransfer();
    void CloseTransport(TFileDescriptor socket);

    TSocketLoop& loop_;
    TFileDescriptor socket_;
    std::unique_ptr<TStream> stream_; // the transfer pending, if any
    uint32_t interest_ = pmInput | pmPeerClosed;
    bool disconnecting_ = false;  // the disconnect event is running
    bool failureNoticed_ = false; // a transport failure has been reported or queued
    bool released_ = false;       // the transport was let go after a reset, before the report
    bool abortive_ = false;       // the transfer was given up on: no lingering close
    TProgressWatch stall_{[this] { TransferStalled(); }};
};
