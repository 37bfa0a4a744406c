#include "PeerName.h"

#include "ReverseLookup.h"

TPeerName::TPeerName(TPoller& poller, const sockaddr_in& address)
    : poller_(poller), address_(address), running_(std::make_unique<TReverseLookup>(poller_, address_)) {}

TPeerName::~TPeerName() = default;

QString TPeerName::Take() {
    if (running_ && !newest_) running_->Wait();
    if (running_ && running_->Done()) {
        newest_ = running_->Name();
        running_.reset();
    }
    if (!running_) running_ = std::make_unique<TReverseLookup>(poller_, address_);
    return newest_.value_or(QString());
}
