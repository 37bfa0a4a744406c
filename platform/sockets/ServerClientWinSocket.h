#pragma once

#include "CustomWinSocket.h"

class TServerClientWinSocket;

/// The listener that owns its connections: it raises their events in its handlers and frees them.
class TClientOwner {
public:
    virtual void ClientEvent(TSocketEvent event, TServerClientWinSocket* client) = 0;
    virtual void ClientError(TErrorEvent event, TServerClientWinSocket* client, int& code) = 0;
    virtual void Release(TServerClientWinSocket* client) = 0;

protected:
    ~TClientOwner() = default;
};

/// A connection accepted by a listener, which owns it and whose handlers get its events.
class TServerClientWinSocket : public TCustomWinSocket {
public:
    TServerClientWinSocket(TClientOwner& server, TSocketLoop& loop, TFileDescriptor socket);

protected:
    void Event(TSocketEvent event) override;
    void Error(TErrorEvent event, int& code) override;
    void Release() override;

private:
    TClientOwner& server_;
};
