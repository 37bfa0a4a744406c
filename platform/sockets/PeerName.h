#pragma once

#include <QString>

#include <netinet/in.h>

#include <memory>
#include <optional>

class TPoller;
class TReverseLookup;

/// The host name that one connection's lines show for its peer. A lookup starts with the object
/// and runs in the event loop; each Take gives the newest answer completed and starts the next
/// lookup if none runs, so a name is at most one Take old. Take waits only while no lookup has
/// completed yet, and then at most until that lookup's deadline. Destroying it ends any lookup.
class TPeerName {
public:
    TPeerName(TPoller& poller, const sockaddr_in& address);
    ~TPeerName();
    TPeerName(const TPeerName&) = delete;
    TPeerName& operator=(const TPeerName&) = delete;

    QString Take();

private:
    TPoller& poller_;
    sockaddr_in address_;
    std::unique_ptr<TReverseLookup> running_;
    std::optional<QString> newest_;
};
