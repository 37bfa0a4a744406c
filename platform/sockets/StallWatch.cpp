/*
 * Re-arms a single-shot timer after each look until the limit has passed since the last progress,
 * then calls `stalled_`. Start must precede Look and Schedule, which use `progress_` unchecked.
 */
#include "StallWatch.h"

#include "Guard.h"

#include <algorithm>

namespace {

std::chrono::milliseconds stallLimit = TSendProgress::kStallLimit;

} // namespace

TStallWatch::TStallWatch(std::function<void()> stalled) : stalled_(std::move(stalled)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Guarded([this] { Look(); }); });
}

void TStallWatch::Start(int fd) {
    progress_.emplace(fd, TSendProgress::TClock::now());
    Schedule();
}

void TStallWatch::Progressed() {
    // Does nothing when no transfer is watched.
    if (progress_) progress_->Progressed(TSendProgress::TClock::now());
}

void TStallWatch::Stop() {
    progress_.reset();
    timer_.stop();
}

std::chrono::milliseconds TStallWatch::Limit() {
    return stallLimit;
}

void TStallWatch::SetLimit(std::chrono::milliseconds limit) {
    stallLimit = limit;
}

/// `stalled` may free the watch with its owner: nothing is touched after it.
void TStallWatch::Look() {
    const TSendProgress::TClock::time_point now = TSendProgress::TClock::now();
    progress_->Look(now);
    if (progress_->LastProgress() + Limit() > now) return Schedule();
    // Stopped before the callback, so that a Start made inside it stays in force.
    Stop();
    stalled_();
}

void TStallWatch::Schedule() {
    // With progress at 0 s, a look at 59.5 s and a 60 s limit, the timer is due at 60 s, not 60.5
    // s.
    const auto due = std::min(progress_->NextLook(), progress_->LastProgress() + Limit());
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - TSendProgress::TClock::now());
    timer_.start(std::max(wait, std::chrono::milliseconds(0)));
}
