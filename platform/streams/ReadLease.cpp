#include "ReadLease.h"

#include <fcntl.h>
#include <signal.h>

#include <cerrno>

namespace {

void IgnoreLeaseBreak(int) {}

/// A handler, not SIG_IGN, so that programs this one starts get SIGIO's default action back.
bool CatchLeaseBreaks() {
    struct sigaction current {};
    if (::sigaction(SIGIO, nullptr, &current) != 0) return false;
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) return true;
    struct sigaction action {};
    action.sa_handler = IgnoreLeaseBreak;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGIO, &action, nullptr) == 0;
}

} // namespace

TReadLease::TReadLease(int fd) : fd_(fd), grant_(TGrant::Unavailable) {
    static const bool caught = CatchLeaseBreaks();
    if (!caught) return; // a lease whose break would end the program is worse than none
    if (::fcntl(fd_, F_SETLEASE, F_RDLCK) == 0)
        grant_ = TGrant::Held;
    else if (errno == EAGAIN)
        grant_ = TGrant::Writer;
}

TReadLease::~TReadLease() {
    if (grant_ == TGrant::Held) ::fcntl(fd_, F_SETLEASE, F_UNLCK);
}
