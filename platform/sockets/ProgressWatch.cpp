/*
 * Folds reports and periodic looks at the send queue into one moving deadline, checked by a
 * single-shot timer. Start, Progressed and Look move the times, Due compares the deadline with the
 * clock, and Schedule arms the next wake-up. Start must come before Queued, which reads the
 * descriptor it stores.
 */
#include "ProgressWatch.h"

#include "SocketApi.h"
#include "SocketHost.h"

#include <algorithm>

namespace {

std::chrono::milliseconds stallLimit = TProgressWatch::kStallLimit;

} // namespace

TProgressWatch::TProgressWatch(std::function<void()> gone) : gone_(std::move(gone)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { HostGuarded([this] { Due(); }); });
}

void TProgressWatch::Start(int fd, std::optional<std::chrono::milliseconds> quietLimit) {
    const TClock::time_point now = TClock::now();
    fd_ = fd;
    quietLimit_ = quietLimit;
    unsent_ = UnsentBytes(fd);
    lastLook_ = lastProgress_ = lastSign_ = now;
    Schedule(now);
}

void TProgressWatch::Progressed() {
    lastProgress_ = lastSign_ = TClock::now();
}

/// The timer looks only while the queue holds bytes: one that was empty is armed again here.
void TProgressWatch::Queued() {
    const TClock::time_point now = TClock::now();
    const bool looking = unsent_ > 0;
    unsent_ = UnsentBytes(fd_);
    lastLook_ = now;
    if (!looking && unsent_ > 0) Schedule(now);
}

void TProgressWatch::Stop() {
    timer_.stop();
}

std::chrono::milliseconds TProgressWatch::StallLimit() {
    return stallLimit;
}

void TProgressWatch::SetStallLimit(std::chrono::milliseconds limit) {
    stallLimit = limit;
}

void TProgressWatch::Look(TClock::time_point now) {
    const int queued = UnsentBytes(fd_);
    if (queued < unsent_) {
        // A shrink seen at 11 s after a look at 10 s counts from 10 s; max keeps a later time
        // already reported from moving back.
        lastProgress_ = std::max(lastProgress_, lastLook_);
        lastSign_ = std::max(lastSign_, lastProgress_);
    }
    unsent_ = queued;
    lastLook_ = now;
}

/// `gone` may free the watch with its owner: it runs from a copy, and nothing is touched after it.
void TProgressWatch::Due() {
    const TClock::time_point now = TClock::now();
    if (unsent_ > 0) Look(now);
    if (Deadline() > now) return Schedule(now);
    Stop();
    const std::function<void()> gone = gone_;
    gone();
}

void TProgressWatch::Schedule(TClock::time_point now) {
    TClock::time_point due = Deadline();
    if (unsent_ > 0) due = std::min(due, lastLook_ + kLookInterval);
    // Rounded up so the timer is not set short of the deadline: 0.4 ms left becomes 1 ms, not 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - now);
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

TProgressWatch::TClock::time_point TProgressWatch::Deadline() const {
    const TClock::time_point stalled = lastProgress_ + StallLimit();
    // Hearing from the client extends only the quiet limit: with limits of 60 s and 5 s, progress
    // at 0 s and a sign at 58 s, the deadline is 60 s, not 63 s.
    return quietLimit_ ? std::min(stalled, lastSign_ + *quietLimit_) : stalled;
}
