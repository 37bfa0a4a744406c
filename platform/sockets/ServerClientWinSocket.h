#pragma once

#include "CustomWinSocket.h"

class TServerWinSocket;

/// A connection accepted by a listener, which owns it and whose handlers get its events.
class TServerClientWinSocket : public TCustomWinSocket {
public:
    TServerClientWinSocket(TServerWinSocket& server, TSocketLoop& loop, TFileDescriptor socket);

protected:
    void Event(TSocketEvent event) override;
    void Error(TErrorEvent event, int& code) override;
    void Release() override;

private:
    TServerWinSocket& server_;
};
