#include "SocketApi.h"

#include "SocketError.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cerrno>

TFileDescriptor OpenListener(int port) {
    TFileDescriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listener.Valid()) throw SocketCreateError();
    // Lets a port whose old connections sit in TIME_WAIT be bound again at once; an active listener
    // of another program still makes bind fail.
    const int on = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw SocketApiError(errno, "bind");
    // The largest backlog, not 5: a full one drops handshakes, and a client whose side completed waits
    // forever (with 5, twenty clients at once, accepted a second apart, stranded up to five).
    if (::listen(listener.Get(), SOMAXCONN) != 0) throw SocketApiError(errno, "listen");
    return listener;
}

TAccepted AcceptConnection(int listener) {
    int fd;
    do
        fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return {TFileDescriptor(), errno};
    return {TFileDescriptor(fd), 0};
}

bool IsTransientAcceptError(int error) {
    // Linux hands the errors of a connection that died in the backlog to accept.
    switch (error) {
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
        return true;
    default:
        return false;
    }
}

TSent SendPiece(int fd, const char* data, int64_t count) {
    ssize_t sent;
    do
        sent = ::send(fd, data, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) return {0, errno == EWOULDBLOCK ? EAGAIN : errno};
    return {sent, 0};
}

int PendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

int UnreadBytes(int fd) {
    int count = 0;
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

int UnsentBytes(int fd) {
    int count = 0;
    return ::ioctl(fd, SIOCOUTQ, &count) == 0 ? count : 0;
}

sockaddr_in PeerAddress(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw SocketApiError(errno, "getpeername");
    return address;
}

QString DottedAddress(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

bool ShutdownSending(int fd) {
    return ::shutdown(fd, SHUT_WR) == 0;
}

TInput DiscardInput(int fd) {
    static char sink[64 * 1024];
    for (int round = 0; round < 16; ++round) {
        const ssize_t got = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (got > 0) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return TInput::Drained;
        return TInput::Ended;
    }
    return TInput::Drained;
}

bool PeerGone(int fd) {
    pollfd state{fd, POLLRDHUP, 0};
    int ready;
    do
        ready = ::poll(&state, 1, 0);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void CloseAbortively(TFileDescriptor socket) {
    const linger abortive{1, 0};
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
}
