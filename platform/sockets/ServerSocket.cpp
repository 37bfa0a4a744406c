/*
 * Switches a listener on and off by creating and destroying its listening socket, whose presence
 * is the active state. The port is read only at activation, so its setter refuses changes while
 * that socket exists.
 */
#include "ServerSocket.h"

#include "Exceptions.h"
#include "ServerWinSocket.h"
#include "SocketLoop.h"

TServerSocket::TServerSocket(QObject* owner) : QObject(owner), loop_(TSocketLoop::Instance()) {}

TServerSocket::~TServerSocket() = default;

void TServerSocket::SetActive(bool active) {
    if (active == Active()) return;
    // reset() nulls the pointer before destroying the socket, so Active() already reads false
    // while the connections close.
    if (!active) return socket_.reset();
    if (serverType_ != stNonBlocking)
        throw ESocketError(QStringLiteral("Only non-blocking server sockets are supported"));
    // Assigned only after the constructor returns: a throw from it leaves `socket_` null.
    socket_ = std::make_unique<TServerWinSocket>(*this, *loop_, port_);
}

void TServerSocket::SetPort(int port) {
    RefuseWhileActive();
    // The kernel takes 16 bits: a larger number would bind another port.
    if (port < 1 || port > 65535)
        throw ESocketError(QStringLiteral("Port %1 lies outside 1..65535").arg(port));
    port_ = port;
}

void TServerSocket::SetServerType(TServerType type) {
    RefuseWhileActive();
    serverType_ = type;
}

int TServerSocket::ActiveConnections() const {
    return socket_ ? socket_->ActiveConnections() : 0;
}

void TServerSocket::RefuseWhileActive() const {
    if (Active()) throw ESocketError(QStringLiteral("Can't change value while socket is active"));
}
