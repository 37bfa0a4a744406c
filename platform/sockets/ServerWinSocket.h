#pragma once

#include "FileDescriptor.h"
#include "NotificationTarget.h"
#include "Poller.h"
#include "ServerClientWinSocket.h"
#include "SocketEvents.h"

#include <QTimer>

#include <exception>
#include <memory>
#include <vector>

class TSocketLoop;

/// The listening socket of an active listener, and the owner of its client connections. One accept
/// notification is queued per pending connection: the listener is unwatched when it reports ready
/// and watched again by the accept. An accepted connection is registered, its first write
/// notification queued, and only then is OnClientConnect raised.
///
/// Clients wait in the backlog, unaccepted, while the handlers nest as deep as the host
/// allows (the queue holds the accept back) and while fewer than kDescriptorReserve descriptors are
/// free (the listener stays unwatched and looks again every kDescriptorRetryMs). The first such wait
/// of a listener is shown to the user as a failed accept ("Too many open files"): a table too small
/// to serve must not pass for a port that nobody calls.
class TServerWinSocket : public TNotificationTarget, public TClientOwner, private TPollable {
public:
    /// After a failed accept has been reported, nothing is accepted until its box is closed and this
    /// has passed, so that the user can reach Stop between two boxes.
    static constexpr int kAcceptRetryMs = 1000;
    static constexpr int kDescriptorRetryMs = 200;

    /// Listens on `port`, or raises the listening error with nothing left open.
    TServerWinSocket(const TClientEvents& component, TSocketLoop& loop, int port);
    /// Closes every connection at once and silently, then the listening socket.
    ~TServerWinSocket() override;

    int ActiveConnections() const { return static_cast<int>(connections_.size()); }

    /// For the connections: raise the component's handlers, and free a connection.
    void ClientEvent(TSocketEvent event, TServerClientWinSocket* client) override;
    void ClientError(TErrorEvent event, TServerClientWinSocket* client, int& code) override;
    void Release(TServerClientWinSocket* client) override;

private:
    void HandleNotification(TNotificationKind kind, int error) override;
    void Ready(int fd, uint32_t mask) override;
    void WatchListener();
    void Accept();
    void WaitForDescriptors();
    bool ReportThenRetry(std::exception_ptr failure, int retryMs);
    void Admit(TFileDescriptor socket);

    const TClientEvents& component_;
    TSocketLoop& loop_;
    TFileDescriptor listener_;
    std::vector<std::unique_ptr<TServerClientWinSocket>> connections_;
    QTimer acceptRetry_;
    bool reserveTold_ = false; // the user has seen the box of a wait for descriptors
};
