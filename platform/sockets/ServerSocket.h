#pragma once

#include "CustomWinSocket.h"
#include "ServerClientWinSocket.h"
#include "SocketEvents.h"

#include <QObject>

#include <memory>

class TServerWinSocket;
class TSocketLoop;

/// The listener component: while Active it listens on every local IPv4 address at Port and raises
/// its client events on the GUI thread, from the socket queue, each inside the handler guard.
/// Deactivating it, or destroying it while active, closes every connection at once without events
/// and then stops listening. Needs the host (SocketHost).
class TServerSocket : public QObject, public TClientEvents {
public:
    explicit TServerSocket(QObject* owner = nullptr);
    ~TServerSocket() override;

    bool Active() const { return socket_ != nullptr; }
    /// Activating raises "Can't create new socket" or the socket error naming "bind" or "listen"
    /// and leaves the listener inactive.
    void SetActive(bool active);

    int Port() const { return port_; }
    /// Raises "Can't change value while socket is active" while active, and refuses a port outside
    /// 1..65535.
    void SetPort(int port);

    TServerType ServerType() const { return serverType_; }
    /// Raises like SetPort. Only stNonBlocking can be activated.
    void SetServerType(TServerType type);

    /// The connections accepted and not yet released.
    int ActiveConnections() const;

private:
    void RefuseWhileActive() const;

    std::shared_ptr<TSocketLoop> loop_;
    std::unique_ptr<TServerWinSocket> socket_; // the listening socket while active
    int port_ = 0;
    TServerType serverType_ = stNonBlocking;
};
