/*
 * Each descriptor passes from Add, which ends sending and registers it with poller and map, to
 * Close, reached from Ready when the input ends or from the watch's timer.
 */
#include "LingeringClose.h"

#include "SocketApi.h"

TLingeringClose::TLinger::TLinger(TFileDescriptor handedOver, std::function<void()> gone)
    : socket(std::move(handedOver)), watch(std::move(gone)) {}

TLingeringClose::TLingeringClose(TPoller& poller) : poller_(poller) {}

TLingeringClose::~TLingeringClose() {
    for (const auto& [fd, linger] : lingering_)
        poller_.ForgetBeforeClose(fd);
}

void TLingeringClose::Add(TFileDescriptor socket) {
    if (!ShutdownSending(socket.Get())) return; // the peer is gone already: nothing to wait for
    const int fd = socket.Get();
    poller_.Watch(fd, pmInput | pmPeerClosed, this);
    TLinger& linger = lingering_.try_emplace(fd, std::move(socket), [this, fd] { Close(fd); }).first->second;
    linger.watch.Start(fd, kQuietLimit);
}

void TLingeringClose::Ready(int fd, uint32_t) {
    if (DiscardInput(fd) == TInput::Ended) return Close(fd);
    lingering_.at(fd).watch.Heard();
}

void TLingeringClose::Close(int fd) {
    // Erasing the entry closes the descriptor, so the poller has to forget it first; otherwise
    // clients_ would keep a number the kernel can reuse.
    poller_.ForgetBeforeClose(fd);
    lingering_.erase(fd);
}
