/*
 * Drives a single IPv4 client socket step by step: construction binds and connects it, and later
 * calls send on it, end it or drain what has arrived. What a read learns (bytes, an orderly end, a
 * reset) stays in members that the next read checks first, so nothing more is read once an end was
 * seen. Connecting blocks, while reading returns as soon as the socket has nothing to give.
 */
#include "LoopbackPeer.h"

#include "FreePort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

TLoopbackPeer::TLoopbackPeer(int port, const QString& from, int receiveBuffer)
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // Set before connecting, because the handshake already settles the window scale from this
    // size.
    if (receiveBuffer > 0)
        ::setsockopt(socket_.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // The port stays 0, so the kernel picks one and LocalPort() has to ask for it.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.toLatin1().constData(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(socket_.Get(), reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                 ::connect(socket_.Get(), reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
}

int TLoopbackPeer::LocalPort() const {
    return PortOf(socket_.Get(), ::getsockname);
}

void TLoopbackPeer::Send(const QByteArray& bytes) {
    ::send(socket_.Get(), bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
}

void TLoopbackPeer::Reset() {
    // Lingering switched on with a time of 0 makes the close drop unsent bytes and send RST.
    const linger abortive{1, 0};
    ::setsockopt(socket_.Get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    socket_.Reset();
}

void TLoopbackPeer::Close() {
    socket_.Reset();
}

void TLoopbackPeer::ReadAvailable(int64_t limit) {
    char buffer[65536];
    while (socket_.Valid() && !sawEnd_ && !sawReset_ && received_.size() < limit) {
        // With a limit of 70000 and 65536 bytes received, this asks for 4464, so the limit is
        // never passed.
        const int64_t want = std::min<int64_t>(sizeof buffer, limit - received_.size());
        const ssize_t got = ::recv(socket_.Get(), buffer, static_cast<size_t>(want), MSG_DONTWAIT);
        if (got > 0) {
            received_.append(buffer, got);
        } else if (got == 0) {
            sawEnd_ = true;
        } else {
            if (errno == ECONNRESET) sawReset_ = true;
            // Only an interrupted call is repeated; would-block leaves both flags unset, so a
            // later call can carry on.
            if (errno != EINTR) return;
        }
    }
}
