#pragma once

#include "Poller.h"

#include <QString>
#include <QTimer>

#include <netinet/in.h>

#include <chrono>

struct ares_channeldata;
struct hostent;

/// How long a reverse lookup waits for each of its two answers (the name, then the name's
/// addresses) before it ends with no name: the one bound on a name server. Half a second is well
/// above the time an answering server on the link takes (milliseconds).
inline constexpr std::chrono::milliseconds kReverseLookupDeadline{500};

/// One reverse lookup of an IPv4 address, driven by the event loop: c-ares's sockets are watched
/// by `poller` and its answers read when the loop finds them ready; nothing here blocks but Wait.
/// The name comes from /etc/hosts, then from the name servers of /etc/resolv.conf, both read when
/// the lookup starts (a name in /etc/hosts is found within the constructor). It is kept only when
/// TrustedHostName shows it and it is forward-confirmed: looked up the same way, it gives the
/// address back.
///
/// Done within kReverseLookupDeadline of each question it asks (a timer of the loop ends it then),
/// or once Wait has waited that long. Destroying it ends the lookup at once. Does not own the
/// poller, which must outlive it.
class TReverseLookup final : private TPollable {
public:
    TReverseLookup(TPoller& poller, const sockaddr_in& address);
    ~TReverseLookup();
    TReverseLookup(const TReverseLookup&) = delete;
    TReverseLookup& operator=(const TReverseLookup&) = delete;

    bool Done() const { return done_; }
    /// The confirmed name once done; empty when there is none, none came in time, or before.
    const QString& Name() const { return name_; }
    /// Blocks until the lookup is done, at most until the deadline of the question it waits for,
    /// and ends it there. Answers that came while the thread was busy elsewhere are read first.
    void Wait();

private:
    using Clock = std::chrono::steady_clock;

    static void NameFound(void* lookup, int status, int timeouts, char* node, char* service);
    static void AddressesFound(void* lookup, int status, int timeouts, hostent* host);
    static void SocketChanged(void* lookup, int fd, int readable, int writable);

    void Ready(int fd, uint32_t mask) override;
    void Ask();
    void Confirm(const hostent* host);
    void Finish(QString name = {});
    void End();
    void ArmDeadline();
    bool WaitOnce();

    TPoller& poller_;
    sockaddr_in address_;
    ares_channeldata* channel_ = nullptr;
    QTimer deadlineTimer_;
    Clock::time_point deadline_;
    QString candidate_; // the name found, while its addresses are looked up
    QString name_;
    bool done_ = false;
};
