#include "BareSendLoop.h"

#include "FileDescriptor.h"

#include <sys/epoll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

void ServeOnceBare(int listener, const char* data, int64_t size) {
    const TFileDescriptor connection(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    const TFileDescriptor poll(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event interest{};
    interest.events = EPOLLOUT;
    ::epoll_ctl(poll.Get(), EPOLL_CTL_ADD, connection.Get(), &interest);
    int64_t position = 0;
    while (position < size) {
        const ssize_t sent = ::send(connection.Get(), data + position,
                                    static_cast<size_t>(std::min<int64_t>(4096, size - position)),
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            position += sent;
        } else if (errno == EAGAIN) {
            epoll_event ready{};
            ::epoll_wait(poll.Get(), &ready, 1, -1);
        } else if (errno != EINTR) {
            return;
        }
    }
}
