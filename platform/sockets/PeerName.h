#pragma once

#include <QString>
#include <QTimer>

#include <netinet/in.h>

#include <memory>
#include <optional>

class TPoller;
class TReverseLookup;

/// The host name that one connection's lines show for its peer. A lookup starts with the object
/// and runs in the event loop; each Take gives the newest answer completed, and the next lookup,
/// if none runs, starts on the loop's next turn, so that nothing of it precedes what the caller
/// does next (the close after the disconnect line): a name is at most one Take, and one turn, old.
/// Take waits only while no lookup has completed yet, and then at most until that lookup's
/// deadline. Destroying it ends any lookup.
class TPeerName {
public:
    TPeerName(TPoller& poller, const sockaddr_in& address);
    ~TPeerName();
    TPeerName(const TPeerName&) = delete;
    TPeerName& operator=(const TPeerName&) = delete;

    QString Take();

private:
    void StartLookup();

    TPoller& poller_;
    sockaddr_in address_;
    std::unique_ptr<TReverseLookup> running_;
    std::optional<QString> newest_;
    QTimer nextLookup_;
};
