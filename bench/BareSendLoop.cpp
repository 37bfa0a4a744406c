/*
 * Serves one in-memory buffer over non-blocking sockets, sleeping in epoll whenever a connection
 * accepts no more. Both entry points share SendPieces, which advances a position kept by its
 * caller, so a connection resumes at the byte where it stopped. Its result steers them: true means
 * wait for EPOLLOUT and call again, false means close.
 */
#include "BareSendLoop.h"

#include "FileDescriptor.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <map>

namespace {

/// Sends from `position` until the transport would block or the end; false when the connection is done.
bool SendPieces(int connection, const char* data, int64_t size, int64_t& position) {
    while (position < size) {
        const ssize_t sent =
            ::send(connection, data + position, static_cast<size_t>(std::min<int64_t>(4096, size - position)),
                   MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
            position += sent;
        else if (errno == EAGAIN)
            return true;
        else if (errno != EINTR)
            return false;
    }
    // Reaching the end returns the same false as a broken connection, since the caller closes in
    // both cases.
    return false;
}

} // namespace

void ServeOnceBare(int listener, const char* data, int64_t size) {
    const TFileDescriptor connection(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    const TFileDescriptor poll(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event interest{};
    interest.events = EPOLLOUT;
    ::epoll_ctl(poll.Get(), EPOLL_CTL_ADD, connection.Get(), &interest);
    int64_t position = 0;
    // The first pass sends without waiting. Epoll is level-triggered here, so space freed between
    // the failed send and the wait still wakes it.
    while (SendPieces(connection.Get(), data, size, position)) {
        epoll_event ready{};
        ::epoll_wait(poll.Get(), &ready, 1, -1);
    }
}

void ServeManyBare(int listener, int clients, const char* data, int64_t size) {
    const TFileDescriptor poll(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event interest{};
    interest.events = EPOLLIN;
    // The descriptor stored with each event tells the listener from the connections.
    interest.data.fd = listener;
    ::epoll_ctl(poll.Get(), EPOLL_CTL_ADD, listener, &interest);
    std::map<int, std::pair<TFileDescriptor, int64_t>> sending; // descriptor -> (connection, position)
    int accepted = 0;
    // Runs until all expected clients have been accepted and the last of them has been served.
    while (accepted < clients || !sending.empty()) {
        epoll_event ready[64];
        const int count = ::epoll_wait(poll.Get(), ready, 64, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == listener) {
                TFileDescriptor connection(
                    ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
                if (!connection.Valid()) continue;
                const int descriptor = connection.Get();
                interest.events = EPOLLOUT;
                interest.data.fd = descriptor;
                ::epoll_ctl(poll.Get(), EPOLL_CTL_ADD, descriptor, &interest);
                sending[descriptor] = {std::move(connection), 0};
                // With the last expected client in, the listener leaves epoll, or a further
                // arrival would wake the loop again and again.
                if (++accepted == clients) ::epoll_ctl(poll.Get(), EPOLL_CTL_DEL, listener, nullptr);
                continue;
            }
            const auto connection = sending.find(fd);
            if (connection != sending.end() && !SendPieces(fd, data, size, connection->second.second))
                sending.erase(connection); // closes it
        }
    }
}
