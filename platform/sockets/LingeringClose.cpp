#include "LingeringClose.h"

#include "SocketApi.h"

#include <algorithm>

TLingeringClose::TLingeringClose(TPoller& poller) : poller_(poller) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { CloseExpired(); });
}

TLingeringClose::~TLingeringClose() {
    for (const auto& [fd, linger] : lingering_)
        poller_.Forget(fd);
}

void TLingeringClose::Add(TFileDescriptor socket) {
    if (!ShutdownSending(socket.Get())) return; // the peer is gone already: nothing to wait for
    const int fd = socket.Get();
    const TClock::time_point now = TClock::now();
    poller_.Watch(fd, pmInput | pmPeerClosed, this);
    lingering_.emplace(fd, TLinger{std::move(socket), now + kQuietLimit, now + kTotalLimit});
    Schedule();
}

void TLingeringClose::Ready(int fd, uint32_t) {
    if (DiscardInput(fd) == TInput::Ended) return Close(fd);
    TLinger& linger = lingering_.at(fd);
    linger.quietUntil = TClock::now() + kQuietLimit;
    Schedule();
}

void TLingeringClose::Close(int fd) {
    poller_.Forget(fd);
    lingering_.erase(fd);
    Schedule();
}

void TLingeringClose::CloseExpired() {
    const TClock::time_point now = TClock::now();
    std::erase_if(lingering_, [&](const auto& entry) {
        if (entry.second.Deadline() > now) return false;
        poller_.Forget(entry.first);
        return true;
    });
    Schedule();
}

void TLingeringClose::Schedule() {
    if (lingering_.empty()) return timer_.stop();
    const auto soonest =
        std::min_element(lingering_.begin(), lingering_.end(), [](const auto& a, const auto& b) {
            return a.second.Deadline() < b.second.Deadline();
        });
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(soonest->second.Deadline() - TClock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}
