// The one backend of TPoller: an epoll instance, level-triggered.
#include "Poller.h"

#include "SocketError.h"

#include <sys/epoll.h>

#include <cerrno>

namespace {

uint32_t ToEpoll(uint32_t interest) {
    return (interest & pmInput ? EPOLLIN : 0u) | (interest & pmOutput ? EPOLLOUT : 0u) |
           (interest & pmPeerClosed ? EPOLLRDHUP : 0u);
}

uint32_t FromEpoll(uint32_t events) {
    return (events & EPOLLIN ? pmInput : 0u) | (events & EPOLLOUT ? pmOutput : 0u) |
           (events & EPOLLRDHUP ? pmPeerClosed : 0u) | (events & EPOLLERR ? pmError : 0u) |
           (events & EPOLLHUP ? pmHangUp : 0u);
}

bool Control(int poll, int operation, int fd, uint32_t interest) {
    epoll_event event{};
    event.events = ToEpoll(interest);
    event.data.fd = fd;
    return ::epoll_ctl(poll, operation, fd, &event) == 0;
}

} // namespace

TPoller::TPoller() : poll_(::epoll_create1(EPOLL_CLOEXEC)) {
    if (!poll_.Valid()) throw SocketApiError(errno, "epoll_create1");
}

void TPoller::Watch(int fd, uint32_t interest, TPollable* client) {
    if (!Control(poll_.Get(), EPOLL_CTL_ADD, fd, interest)) throw SocketApiError(errno, "epoll_ctl");
    clients_[fd] = client;
}

void TPoller::Change(int fd, uint32_t interest) {
    if (Watches(fd) && !Control(poll_.Get(), EPOLL_CTL_MOD, fd, interest))
        throw SocketApiError(errno, "epoll_ctl");
}

void TPoller::Forget(int fd) {
    if (clients_.erase(fd) == 0 || Control(poll_.Get(), EPOLL_CTL_DEL, fd, 0)) return;
    // The descriptor is not in the set any more (it was closed, or now names another file, whose
    // closing took the old one out): what Forget is for holds already.
    if (errno == ENOENT || errno == EBADF || errno == EPERM) return;
    throw SocketApiError(errno, "epoll_ctl");
}

void TPoller::ForgetBeforeClose(int fd) noexcept {
    if (clients_.erase(fd) != 0) Control(poll_.Get(), EPOLL_CTL_DEL, fd, 0);
}

void TPoller::Poll() {
    epoll_event events[64];
    int ready;
    do
        ready = ::epoll_wait(poll_.Get(), events, std::size(events), 0);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) throw SocketApiError(errno, "epoll_wait");
    // A client's Ready may forget descriptors later in the batch: look each one up afresh.
    for (int i = 0; i < ready; ++i) {
        const auto client = clients_.find(events[i].data.fd);
        if (client != clients_.end()) client->second->Ready(events[i].data.fd, FromEpoll(events[i].events));
    }
}
