#include "ServerWinSocket.h"

#include "ServerClientWinSocket.h"
#include "ServerSocket.h"
#include "SocketApi.h"
#include "SocketError.h"
#include "SocketLoop.h"

#include <QPointer>

#include <algorithm>

TServerWinSocket::TServerWinSocket(TServerSocket& component, TSocketLoop& loop, int port)
    : component_(component), loop_(loop), listener_(OpenListener(port)) {
    acceptRetry_.setSingleShot(true);
    connect(&acceptRetry_, &QTimer::timeout, this, [this] { WatchListener(); });
    WatchListener();
}

TServerWinSocket::~TServerWinSocket() {
    connections_.clear();
    loop_.Poller().Forget(listener_.Get());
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
    WatchListener();
    throw AsyncSocketError(error);
}

void TServerWinSocket::Ready(int fd, uint32_t mask) {
    loop_.Poller().Forget(fd);
    loop_.Post(this, TNotificationKind::Accept, mask & pmError ? PendingError(fd) : 0);
}

void TServerWinSocket::WatchListener() {
    if (!loop_.Poller().Watches(listener_.Get())) loop_.Poller().Watch(listener_.Get(), pmInput, this);
}

void TServerWinSocket::Accept() {
    TAccepted accepted = AcceptConnection(listener_.Get());
    if (accepted.error != 0 && !IsTransientAcceptError(accepted.error)) {
        acceptRetry_.start(kAcceptRetryMs);
        throw SocketApiError(accepted.error, "accept");
    }
    WatchListener();
    if (accepted.socket.Valid()) Admit(std::move(accepted.socket));
}

/// An exception escaping OnClientConnect releases the connection at once, silently, before it goes
/// on to the error box (EAbort included, which then shows nothing).
void TServerWinSocket::Admit(TFileDescriptor socket) {
    connections_.push_back(std::make_unique<TServerClientWinSocket>(*this, loop_, std::move(socket)));
    const QPointer<TServerClientWinSocket> client = connections_.back().get();
    try {
        ClientEvent(TSocketEvent::Connect, client);
    } catch (...) {
        if (client) Release(client); // alive, so this listener is too: it owns the connection
        throw;
    }
}
