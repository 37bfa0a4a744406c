/*
 * Finds a host name for an IPv4 address with c-ares, blocking the caller for a bounded time.
 * ReverseName opens a channel, starts the query and lets RunUntil alternate between poll and
 * ares_process_fd until the callback TakeAnswer marks the shared TNameAnswer done or the deadline
 * passes. Every failure ends as an empty name.
 */
#include "ReverseLookup.h"

#include <QList>
#include <QStringDecoder>

#include <ares.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

using Clock = std::chrono::steady_clock;

// The length is checked in bytes, before decoding. The characters are tested as UCS-4, so that one
// outside the basic plane is judged whole and not as two surrogates.
QString UsableHostName(const char* name) {
    const QByteArrayView bytes(name);
    if (bytes.isEmpty() || bytes.size() > kLongestHostName) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return {};
    const auto plain = [](char32_t code) { return QChar::isPrint(code) && !QChar::isSpace(code); };
    return std::ranges::all_of(text.toUcs4(), plain) ? text : QString();
}

struct TNameAnswer {
    bool done = false;
    QString name;
};

void TakeAnswer(void* answer, int status, int, char* node, char*) {
    auto& taken = *static_cast<TNameAnswer*>(answer);
    // Set whatever the status, so that a failed query ends the wait at once instead of running to
    // the deadline.
    taken.done = true;
    if (status == ARES_SUCCESS && node) taken.name = UsableHostName(node);
}

int MillisecondsUntil(const timeval& wait) {
    // Rounded up: 1500 microseconds give (1500 + 999) / 1000 = 2 ms. Rounding down would turn the
    // last fraction of a millisecond into a zero wait and make the loop spin.
    return static_cast<int>(wait.tv_sec * 1000 + (wait.tv_usec + 999) / 1000);
}

/// A resolver channel for one lookup, with the configuration read now. Destroying it ends a query
/// still running, whose callback then reports no name.
class TResolverChannel {
public:
    TResolverChannel() {
        // Static, so the library is initialised once per process and later channels reuse the
        // result.
        static const int library = ares_library_init(ARES_LIB_INIT_ALL);
        ares_options options{};
        // One try may use the whole deadline; the clock in RunUntil still bounds the lookup as a
        // whole.
        options.timeout = static_cast<int>(kReverseLookupDeadline.count());
        options.tries = 1;
        options.lookups = const_cast<char*>("fb"); // /etc/hosts, then DNS, as nsswitch's default
        ready_ = library == ARES_SUCCESS &&
                 ares_init_options(&channel_, &options,
                                   ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_LOOKUPS) == ARES_SUCCESS;
    }
    ~TResolverChannel() {
        if (ready_) ares_destroy(channel_);
    }
    TResolverChannel(const TResolverChannel&) = delete;
    TResolverChannel& operator=(const TResolverChannel&) = delete;

    bool Ready() const { return ready_; }
    ares_channel Get() const { return channel_; }

    /// Drives the channel's sockets and timers until `done` holds or `deadline` has passed.
    void RunUntil(const bool& done, Clock::time_point deadline) {
        // The flag is a reference because the callback sets it while Step runs.
        while (!done && Clock::now() < deadline)
            if (!Step(deadline)) return;
    }

private:
    /// One wait for the sockets and the channel's next timeout, within `deadline`, and what is
    /// ready processed; false when waiting failed.
    bool Step(Clock::time_point deadline) {
        std::array<pollfd, ARES_GETSOCK_MAXNUM> waits{};
        const int count = Watched(waits);
        const int ready = ::poll(waits.data(), static_cast<nfds_t>(count), Timeout(deadline));
        // An interrupted wait counts as a step done: RunUntil checks the deadline again and waits
        // for what is left.
        if (ready < 0) return errno == EINTR;
        if (ready == 0) ares_process_fd(channel_, ARES_SOCKET_BAD, ARES_SOCKET_BAD); // timers only
        for (int index = 0; index < count; ++index) {
            const pollfd& wait = waits[index];
            if (wait.revents == 0) continue;
            // poll reports errors and hang-ups unasked. Passing them on as readable makes c-ares
            // read the socket and meet the failure itself.
            const bool readable = wait.revents & (POLLIN | POLLERR | POLLHUP);
            ares_process_fd(channel_, readable ? wait.fd : ARES_SOCKET_BAD,
                            wait.revents & POLLOUT ? wait.fd : ARES_SOCKET_BAD);
        }
        return true;
    }

    int Watched(std::array<pollfd, ARES_GETSOCK_MAXNUM>& waits) const {
        std::array<ares_socket_t, ARES_GETSOCK_MAXNUM> sockets{};
        const int bits = ares_getsock(channel_, sockets.data(), ARES_GETSOCK_MAXNUM);
        int count = 0;
        for (int index = 0; index < ARES_GETSOCK_MAXNUM; ++index) {
            const short events = static_cast<short>((ARES_GETSOCK_READABLE(bits, index) ? POLLIN : 0) |
                                                    (ARES_GETSOCK_WRITABLE(bits, index) ? POLLOUT : 0));
            // Slots without a read or write bit hold no socket to wait for; the used ones are
            // packed at the front, as poll takes only the first count entries.
            if (events != 0) waits[count++] = {sockets[index], events, 0};
        }
        return count;
    }

    int Timeout(Clock::time_point deadline) const {
        const auto left =
            std::max(std::chrono::microseconds(0),
                     std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()));
        timeval most{static_cast<time_t>(left.count() / 1000000),
                     static_cast<suseconds_t>(left.count() % 1000000)};
        timeval next{};
        // ares_timeout returns the shorter of the time left and the channel's own next timer, so
        // neither is overslept.
        return std::max(0, MillisecondsUntil(*ares_timeout(channel_, &most, &next)));
    }

    ares_channel channel_ = nullptr;
    bool ready_ = false;
};

} // namespace

QString ReverseName(const sockaddr_in& address) {
    // Taken before the channel is set up, so reading the configuration counts against the limit
    // too.
    const Clock::time_point deadline = Clock::now() + kReverseLookupDeadline;
    TNameAnswer answer; // outlives the channel, whose end may still report to it
    TResolverChannel channel;
    if (!channel.Ready()) return {};
    // ARES_NI_NAMEREQD makes a missing name an error; without it the answer would be the address
    // as text. The callback may run within this call, and RunUntil then returns at once.
    ares_getnameinfo(channel.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address,
                     ARES_NI_LOOKUPHOST | ARES_NI_NAMEREQD, TakeAnswer, &answer);
    channel.RunUntil(answer.done, deadline);
    return answer.name;
}
