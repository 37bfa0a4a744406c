#include "ReverseLookup.h"

#include "SocketHost.h"
#include "TrustedHostName.h"

#include <ares.h>
#include <netdb.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace {

/// c-ares's own timeout, left well beyond the deadline so that the deadline is the one bound: the
/// channel's timers are never driven, and a lookup ends at its deadline or at an answer.
constexpr int kResolverTimeoutMs = 10 * static_cast<int>(kReverseLookupDeadline.count());

bool LibraryReady() {
    static const bool ready = ares_library_init(ARES_LIB_INIT_ALL) == ARES_SUCCESS;
    return ready;
}

} // namespace

TReverseLookup::TReverseLookup(TPoller& poller, const sockaddr_in& address)
    : poller_(poller), address_(address) {
    deadlineTimer_.setSingleShot(true);
    deadlineTimer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadlineTimer_, &QTimer::timeout, [this] { HostGuarded([this] { End(); }); });
    ares_options options{};
    options.timeout = kResolverTimeoutMs;
    options.tries = 1;
    options.lookups = const_cast<char*>("fb"); // /etc/hosts, then DNS, as nsswitch's default
    options.sock_state_cb = &TReverseLookup::SocketChanged;
    options.sock_state_cb_data = this;
    constexpr int kOptions = ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_LOOKUPS | ARES_OPT_SOCK_STATE_CB;
    if (!LibraryReady() || ares_init_options(&channel_, &options, kOptions) != ARES_SUCCESS) {
        channel_ = nullptr;
        Finish();
        return;
    }
    ArmDeadline();
    ares_getnameinfo(channel_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_,
                     ARES_NI_LOOKUPHOST | ARES_NI_NAMEREQD, &TReverseLookup::NameFound, this);
}

TReverseLookup::~TReverseLookup() {
    // Ends what still runs: its callbacks report to this object, still whole here.
    if (channel_) ares_destroy(channel_);
}

void TReverseLookup::Wait() {
    while (!done_ && WaitOnce()) {
    }
    End();
}

void TReverseLookup::NameFound(void* lookup, int status, int, char* node, char*) {
    auto& self = *static_cast<TReverseLookup*>(lookup);
    if (self.done_) return;
    if (status != ARES_SUCCESS || !node) return self.Finish();
    self.candidate_ = TrustedHostName(node);
    if (self.candidate_.isEmpty()) return self.Finish();
    self.ArmDeadline();
    ares_gethostbyname(self.channel_, node, AF_INET, &TReverseLookup::AddressesFound, lookup);
}

void TReverseLookup::AddressesFound(void* lookup, int status, int, hostent* host) {
    auto& self = *static_cast<TReverseLookup*>(lookup);
    if (self.done_) return;
    if (status != ARES_SUCCESS || !host) return self.Finish();
    self.Confirm(host);
}

/// c-ares opens, changes and closes its sockets through this: the poller follows. A watch the
/// kernel refuses leaves the lookup to its deadline; no exception may cross c-ares.
void TReverseLookup::SocketChanged(void* lookup, int fd, int readable, int writable) {
    auto& self = *static_cast<TReverseLookup*>(lookup);
    if (!readable && !writable) return self.poller_.ForgetBeforeClose(fd);
    const uint32_t interest = (readable ? uint32_t{pmInput} : 0) | (writable ? uint32_t{pmOutput} : 0);
    try {
        if (self.poller_.Watches(fd))
            self.poller_.Change(fd, interest);
        else
            self.poller_.Watch(fd, interest, &self);
    } catch (...) {
    }
}

void TReverseLookup::Ready(int fd, uint32_t mask) {
    const bool readable = mask & (pmInput | pmError | pmHangUp);
    ares_process_fd(channel_, readable ? fd : ARES_SOCKET_BAD, mask & pmOutput ? fd : ARES_SOCKET_BAD);
}

void TReverseLookup::Confirm(const hostent* host) {
    if (host->h_addrtype != AF_INET || host->h_length != sizeof address_.sin_addr) return Finish();
    for (char** entry = host->h_addr_list; entry && *entry; ++entry)
        if (std::memcmp(*entry, &address_.sin_addr, sizeof address_.sin_addr) == 0) return Finish(candidate_);
    Finish();
}

void TReverseLookup::Finish(QString name) {
    done_ = true;
    name_ = std::move(name);
    deadlineTimer_.stop();
}

/// The deadline has come: whatever still runs ends with no name.
void TReverseLookup::End() {
    if (done_) return;
    Finish();
    if (channel_) ares_cancel(channel_);
}

void TReverseLookup::ArmDeadline() {
    deadline_ = Clock::now() + kReverseLookupDeadline;
    deadlineTimer_.start(kReverseLookupDeadline);
}

/// One wait for the sockets the lookup waits on, until its deadline at most, and what is ready
/// processed; false once the deadline (which an answer may move on) has passed, or waiting failed.
/// A passed deadline still gets one look that does not wait, for answers that came meanwhile.
bool TReverseLookup::WaitOnce() {
    std::array<ares_socket_t, ARES_GETSOCK_MAXNUM> sockets{};
    const int bits = ares_getsock(channel_, sockets.data(), ARES_GETSOCK_MAXNUM);
    std::array<pollfd, ARES_GETSOCK_MAXNUM> waits{};
    nfds_t count = 0;
    for (int index = 0; index < ARES_GETSOCK_MAXNUM; ++index) {
        const short events = static_cast<short>((ARES_GETSOCK_READABLE(bits, index) ? POLLIN : 0) |
                                                (ARES_GETSOCK_WRITABLE(bits, index) ? POLLOUT : 0));
        if (events != 0) waits[count++] = {sockets[index], events, 0};
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    const int timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    const int ready = ::poll(waits.data(), count, timeout);
    if (ready < 0 && errno != EINTR) return false;
    for (nfds_t index = 0; index < count && ready > 0; ++index) {
        const short revents = waits[index].revents;
        if (revents == 0) continue;
        const bool readable = revents & (POLLIN | POLLERR | POLLHUP);
        ares_process_fd(channel_, readable ? waits[index].fd : ARES_SOCKET_BAD,
                        revents & POLLOUT ? waits[index].fd : ARES_SOCKET_BAD);
    }
    return Clock::now() < deadline_;
}
