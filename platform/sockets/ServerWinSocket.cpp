#include "ServerWinSocket.h"

#include "DescriptorLimit.h"
#include "ServerClientWinSocket.h"
#include "SocketApi.h"
#include "SocketError.h"
#include "SocketHost.h"
#include "SocketLoop.h"

#include <QPointer>

#include <algorithm>
#include <cerrno>

namespace {

/// How many connections whose clients have gone one accept may close before it lets the loop run.
constexpr int kGoneAtOnce = 256;

/// The next pending connection whose client is still there. Those whose clients have already
/// closed or reset cost nothing: each is closed at once, with no event, no line and no box. None
/// (no error either) once kGoneAtOnce of them have been closed, so that a flood of them cannot hold
/// the thread.
TAccepted AcceptLiving(int listener) {
    for (int gone = 0; gone < kGoneAtOnce; ++gone) {
        TAccepted accepted = AcceptConnection(listener);
        if (!accepted.socket.Valid() || !PeerGone(accepted.socket.Get())) return accepted;
    }
    return {};
}

} // namespace

TServerWinSocket::TServerWinSocket(const TClientEvents& component, TSocketLoop& loop, int port)
    : component_(component), loop_(loop), listener_(OpenListener(port)) {
    acceptRetry_.setSingleShot(true);
    acceptRetry_.setTimerType(Qt::PreciseTimer); // a coarse timer may end the pause up to 5% early
    connect(&acceptRetry_, &QTimer::timeout, this, [this] { HostGuarded([this] { WatchListener(); }); });
    WatchListener();
}

TServerWinSocket::~TServerWinSocket() {
    connections_.clear();
    loop_.Poller().ForgetBeforeClose(listener_.Get());
}

void TServerWinSocket::ClientEvent(TSocketEvent event, TServerClientWinSocket* client) {
    // A copy: the handler may assign another one while it runs.
    TSocketNotifyEvent handler;
    switch (event) {
    case TSocketEvent::Connect:
        handler = component_.OnClientConnect;
        break;
    case TSocketEvent::Read:
        handler = component_.OnClientRead;
        break;
    case TSocketEvent::Write:
        handler = component_.OnClientWrite;
        break;
    case TSocketEvent::Disconnect:
        handler = component_.OnClientDisconnect;
        break;
    }
    if (handler) handler(this, client);
}

void TServerWinSocket::ClientError(TErrorEvent event, TServerClientWinSocket* client, int& code) {
    const TSocketErrorEvent handler = component_.OnClientError;
    if (handler) handler(this, client, event, code);
}

void TServerWinSocket::Release(TServerClientWinSocket* client) {
    std::erase_if(connections_, [client](const auto& connection) { return connection.get() == client; });
}

void TServerWinSocket::HandleNotification(TNotificationKind kind, int error) {
    if (kind != TNotificationKind::Accept) return;
    if (error == 0) return Accept();
    ReportThenRetry(std::make_exception_ptr(AsyncSocketError(error)), kAcceptRetryMs);
}

void TServerWinSocket::Ready(int fd, uint32_t mask) {
    loop_.Post(this, TNotificationKind::Accept, mask & pmError ? PendingError(fd) : 0);
    loop_.Poller().Forget(fd);
}

void TServerWinSocket::WatchListener() {
    if (!loop_.Poller().Watches(listener_.Get())) loop_.Poller().Watch(listener_.Get(), pmInput, this);
}

void TServerWinSocket::Accept() {
    if (!DescriptorsFree(kDescriptorReserve)) return WaitForDescriptors();
    TAccepted accepted = AcceptLiving(listener_.Get());
    if (accepted.error != 0 && !IsTransientAcceptError(accepted.error)) {
        ReportThenRetry(std::make_exception_ptr(SocketApiError(accepted.error, "accept")), kAcceptRetryMs);
        return;
    }
    WatchListener();
    if (accepted.socket.Valid()) Admit(std::move(accepted.socket));
}

/// Until the user has seen it, the wait is reported at every look: a box of the same text that was
/// closed a moment ago (before a Stop and Start) keeps the first ones back.
void TServerWinSocket::WaitForDescriptors() {
    if (reserveTold_) return acceptRetry_.start(kDescriptorRetryMs);
    if (ReportThenRetry(std::make_exception_ptr(SocketApiError(EMFILE, "accept")), kDescriptorRetryMs))
        reserveTold_ = true;
}

/// The listener stays unwatched while the failure's box is open and for `retryMs` after it: one box
/// at a time, however long the failure lasts. Returns whether the user has the failure before them
/// and this listener still lives (Stop during the box ends it).
bool TServerWinSocket::ReportThenRetry(std::exception_ptr failure, int retryMs) {
    const QPointer<TServerWinSocket> self(this);
    const bool told = SocketHost->ReportFailure(failure);
    if (!self) return false;
    acceptRetry_.start(retryMs);
    return told;
}

/// An exception escaping OnClientConnect releases the connection at once, silently, before it goes
/// on to the error box (EAbort included, which then shows nothing); a connection still open then ends
/// with a reset, so that its client sees the failure.
void TServerWinSocket::Admit(TFileDescriptor socket) {
    connections_.push_back(std::make_unique<TServerClientWinSocket>(*this, loop_, std::move(socket)));
    const QPointer<TServerClientWinSocket> client = connections_.back().get();
    try {
        ClientEvent(TSocketEvent::Connect, client);
    } catch (...) {
        if (!client) throw;
        client->CloseWithReset();
        Release(client); // alive, so this listener is too: it owns the connection
        throw;
    }
}
