#include "LingeringClose.h"

#include "Guard.h"
#include "SocketApi.h"

#include <algorithm>

TLingeringClose::TLingeringClose(TPoller& poller) : poller_(poller) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Guarded([this] { CloseExpired(); }); });
}

TLingeringClose::~TLingeringClose() {
    for (const auto& [fd, linger] : lingering_)
        poller_.ForgetBeforeClose(fd);
}

void TLingeringClose::Add(TFileDescriptor socket) {
    if (!ShutdownSending(socket.Get())) return; // the peer is gone already: nothing to wait for
    const int fd = socket.Get();
    const TClock::time_point now = TClock::now();
    poller_.Watch(fd, pmInput | pmPeerClosed, this);
    lingering_.emplace(fd, TLinger{std::move(socket), TSendProgress(fd, now), now});
    Schedule();
}

TLingeringClose::TClock::time_point TLingeringClose::TLinger::Deadline() const {
    const bool holding = progress.Unsent() > 0;
    return std::min(lastSign + kQuietLimit,
                    progress.LastProgress() + (holding ? TSendProgress::kStallLimit : kTotalLimit));
}

TLingeringClose::TClock::time_point TLingeringClose::TLinger::NextLook() const {
    return progress.Unsent() > 0 ? std::min(Deadline(), progress.NextLook()) : Deadline();
}

void TLingeringClose::TLinger::Look(TClock::time_point now) {
    if (progress.Look(now)) lastSign = std::max(lastSign, progress.LastProgress());
}

void TLingeringClose::Ready(int fd, uint32_t) {
    if (DiscardInput(fd) == TInput::Ended) return Close(fd);
    TLinger& linger = lingering_.at(fd);
    const TClock::time_point now = TClock::now();
    linger.lastSign = now;
    linger.Look(now);
    Schedule();
}

void TLingeringClose::Close(int fd) {
    poller_.ForgetBeforeClose(fd);
    lingering_.erase(fd);
    Schedule();
}

void TLingeringClose::CloseExpired() {
    const TClock::time_point now = TClock::now();
    for (auto entry = lingering_.begin(); entry != lingering_.end();) {
        TLinger& linger = entry->second;
        if (linger.NextLook() <= now) linger.Look(now);
        if (linger.Deadline() > now) {
            ++entry;
            continue;
        }
        poller_.ForgetBeforeClose(entry->first);
        entry = lingering_.erase(entry);
    }
    Schedule();
}

void TLingeringClose::Schedule() {
    if (lingering_.empty()) return timer_.stop();
    const auto soonest =
        std::min_element(lingering_.begin(), lingering_.end(), [](const auto& a, const auto& b) {
            return a.second.NextLook() < b.second.NextLook();
        });
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(soonest->second.NextLook() - TClock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}
