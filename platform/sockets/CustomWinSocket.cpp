#include "CustomWinSocket.h"

#include "Exceptions.h"
#include "PeerName.h"
#include "SocketApi.h"
#include "SocketError.h"
#include "SocketLoop.h"

#include <QPointer>
#include <QScopeGuard>

#include <cerrno>
#include <chrono>
#include <utility>

namespace {

std::chrono::microseconds sendSlice = TCustomWinSocket::kSendSlice;

} // namespace

TCustomWinSocket::TCustomWinSocket(TSocketLoop& loop, TFileDescriptor socket)
    : loop_(loop), socket_(std::move(socket)) {
    loop_.Poller().Watch(socket_.Get(), interest_, this);
    loop_.Post(this, TNotificationKind::Write);
    try {
        peerName_ = std::make_unique<TPeerName>(loop_.Poller(), PeerAddress(socket_.Get()));
    } catch (const ESocketError&) {
        // Gone already (a reset): RemoteHost raises as the transport does, and looks up no name.
    }
}

TCustomWinSocket::~TCustomWinSocket() {
    peerName_.reset();
    if (!socket_.Valid()) return;
    loop_.Poller().ForgetBeforeClose(socket_.Get());
    socket_.Reset(); // before the stream, a member destroyed first
}

void TCustomWinSocket::CloseWithReset() {
    if (socket_.Valid()) CloseAbortively(DropTransport());
}

QString TCustomWinSocket::RemoteHost() const {
    if (!Connected()) return {};
    const sockaddr_in peer = PeerAddress(socket_.Get());
    if (!peerName_) peerName_ = std::make_unique<TPeerName>(loop_.Poller(), peer);
    return peerName_->Take();
}

QString TCustomWinSocket::RemoteAddress() const {
    return Connected() ? DottedAddress(PeerAddress(socket_.Get())) : QString();
}

bool TCustomWinSocket::SendStreamThenDrop(std::unique_ptr<TStream> stream) {
    if (!Connected() || stream_ || disconnecting_) return false;
    stream_ = std::move(stream);
    stall_.Start(socket_.Get());
    SendRun();
    return true;
}

void TCustomWinSocket::HandleNotification(TNotificationKind kind, int error) {
    if (kind == TNotificationKind::Release) return Release();
    if (kind == TNotificationKind::Close && error && released_) return RaiseAsyncError(eeDisconnect, error);
    if (!Connected() || disconnecting_) return; // closed, or closing: what the peer did no longer matters
    switch (kind) {
    case TNotificationKind::Read:
        return Event(TSocketEvent::Read);
    case TNotificationKind::Write:
        return stream_ ? ResumeTransfer() : Event(TSocketEvent::Write);
    case TNotificationKind::Close:
        return error ? RaiseAsyncError(eeDisconnect, error) : Disconnect();
    default:
        return;
    }
}

void TCustomWinSocket::Ready(int fd, uint32_t mask) {
    if (mask & (pmError | pmHangUp)) {
        const int error = PendingError(fd);
        if (error != 0) return TransportFailed(error);
        loop_.Post(this, TNotificationKind::Close);
        return loop_.Poller().Forget(fd);
    }
    uint32_t interest = interest_;
    if (mask & interest & pmInput) {
        interest &= ~pmInput;
        // The end of stream makes the socket readable too; that is no data.
        if (!(mask & pmPeerClosed) || UnreadBytes(fd) > 0) loop_.Post(this, TNotificationKind::Read);
    }
    if (mask & interest & pmOutput) {
        interest &= ~pmOutput;
        loop_.Post(this, TNotificationKind::Write);
    }
    if (mask & pmPeerClosed) {
        loop_.Post(this, TNotificationKind::Close);
        return loop_.Poller().Forget(fd);
    }
    SetInterest(interest);
}

void TCustomWinSocket::SetInterest(uint32_t interest) {
    if (interest == interest_) return;
    loop_.Poller().Change(socket_.Get(), interest);
    interest_ = interest;
}

void TCustomWinSocket::SetSendSlice(std::chrono::microseconds slice) {
    sendSlice = slice;
}

/// One sending run: pieces until the transport would block, the stream ends or the run's slice is
/// used up. The clock is read once every kPiecesPerLook pieces, which costs the loop nothing
/// measurable, so a run may overrun its slice by that many pieces.
void TCustomWinSocket::SendRun() {
    const auto sliceEnd = std::chrono::steady_clock::now() + sendSlice;
    for (int pieces = 1;; ++pieces) {
        const int64_t start = stream_->Position();
        const char* piece = nullptr;
        const int64_t count = stream_->Lend(piece, kPieceSize);
        if (count <= 0) return Disconnect();
        const TSent sent = SendPiece(socket_.Get(), piece, count);
        if (sent.error == EAGAIN) return WaitForSpace();
        if (sent.error) return SendFailed(sent.error);
        stream_->SetPosition(start + sent.bytes);
        if (pieces % kPiecesPerLook == 0 && std::chrono::steady_clock::now() >= sliceEnd)
            return loop_.PostAfterPending(this, TNotificationKind::Write);
    }
}

/// The send queue is full: the watch, which looks at it only while it holds bytes, learns so.
void TCustomWinSocket::WaitForSpace() {
    stall_.Queued();
    SetInterest(interest_ | pmOutput);
}

void TCustomWinSocket::SendFailed(int error) {
    if (error == ECONNRESET || error == EPIPE) return TransportFailed(error);
    QPointer<TCustomWinSocket> self(this);
    int code = error;
    Error(eeSend, code); // the handler may look; the close follows whatever it answers
    if (self) Disconnect();
    throw EAbort();
}

/// The transport failed under the connection (a reset, seen by the poller or by a send): one close
/// notification carrying the error is queued, however often the failure shows, and nothing more is
/// watched. The connection stays until its owner closes it; a transfer pending lets its descriptor
/// and stream go at once, since nothing can reach the client any more.
void TCustomWinSocket::TransportFailed(int error) {
    if (!std::exchange(failureNoticed_, true)) loop_.Post(this, TNotificationKind::Close, error);
    if (stream_) return ReleaseTransport();
    loop_.Poller().Forget(socket_.Get());
}

void TCustomWinSocket::RaiseAsyncError(TErrorEvent event, int code) {
    Error(event, code);
    if (code != 0) throw AsyncSocketError(code);
}

/// The close sequence: the disconnect event while the transport is still open, then the graceful
/// close, the release posted to the queue, and the stream freed. If the event handler raises, the
/// sequence stops there and the connection stays open. Past the event every step runs whatever
/// fails: the release is posted before the calls that may raise, and a descriptor they cannot take
/// is closed by its owner on the way out.
void TCustomWinSocket::Disconnect() {
    QPointer<TCustomWinSocket> self(this);
    disconnecting_ = true;
    try {
        Event(TSocketEvent::Disconnect);
    } catch (...) {
        if (self) disconnecting_ = false;
        throw;
    }
    if (!self) return; // released inside the handler (the listener was deactivated)
    disconnecting_ = false;
    CloseThenReleaseCopy();
}

/// The transport's end first, so that the client sees it right after the last byte; the copy is
/// released only then, whatever the close raises.
void TCustomWinSocket::CloseThenReleaseCopy() {
    TFileDescriptor socket = std::move(socket_);
    peerName_.reset();
    loop_.Post(this, TNotificationKind::Release);
    const auto endTransfer = qScopeGuard([this] { EndTransfer(); });
    loop_.Poller().Forget(socket.Get());
    CloseTransport(std::move(socket));
}

/// A write notification during a transfer means that the client took bytes: space came free, or
/// the last run sent a whole slice without meeting would-block.
void TCustomWinSocket::ResumeTransfer() {
    stall_.Progressed();
    SendRun();
}

/// The client took nothing for the stall limit: the transfer fails as a failed send does.
void TCustomWinSocket::TransferStalled() {
    if (!Connected() || disconnecting_ || !stream_) return;
    abortive_ = true;
    SendFailed(ETIMEDOUT);
}

void TCustomWinSocket::ReleaseTransport() {
    released_ = true;
    DropTransport();
}

/// Ends the lookup and the transfer and stops watching the descriptor, which the caller closes.
TFileDescriptor TCustomWinSocket::DropTransport() {
    peerName_.reset();
    EndTransfer();
    loop_.Poller().ForgetBeforeClose(socket_.Get());
    return std::move(socket_);
}

void TCustomWinSocket::EndTransfer() {
    stall_.Stop();
    stream_.reset();
}

/// A transfer given up on ends abortively, so that the kernel drops its queue for the client at
/// once; every other close lingers while the client takes the rest.
void TCustomWinSocket::CloseTransport(TFileDescriptor socket) {
    if (abortive_) return CloseAbortively(std::move(socket));
    loop_.Lingering().Add(std::move(socket));
}
