/*
 * Serves the newest completed name while a fresh lookup replaces it in the background.
 */
#include "PeerName.h"

#include "ReverseLookup.h"
#include "SocketHost.h"

TPeerName::TPeerName(TPoller& poller, const sockaddr_in& address) : poller_(poller), address_(address) {
    nextLookup_.setSingleShot(true);
    nextLookup_.setInterval(0);
    QObject::connect(&nextLookup_, &QTimer::timeout, [this] { HostGuarded([this] { StartLookup(); }); });
    StartLookup();
}

TPeerName::~TPeerName() = default;

QString TPeerName::Take() {
    // Wait leaves the lookup done, so newest_ is set below, even if to an empty name, and later
    // calls skip this wait.
    if (running_ && !newest_) running_->Wait();
    if (running_ && running_->Done()) {
        newest_ = running_->Name();
        running_.reset();
    }
    if (!running_) nextLookup_.start();
    return newest_.value_or(QString());
}

void TPeerName::StartLookup() {
    running_ = std::make_unique<TReverseLookup>(poller_, address_);
}
