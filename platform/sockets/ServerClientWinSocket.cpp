/*
 * Passes a connection's events, errors and release on to its owner, adding itself as the client;
 * the owner's Release destroys this object, so nothing may touch it afterwards.
 */
#include "ServerClientWinSocket.h"

TServerClientWinSocket::TServerClientWinSocket(TClientOwner& server, TSocketLoop& loop,
                                               TFileDescriptor socket)
    : TCustomWinSocket(loop, std::move(socket)), server_(server) {}

void TServerClientWinSocket::Event(TSocketEvent event) {
    server_.ClientEvent(event, this);
}

void TServerClientWinSocket::Error(TErrorEvent event, int& code) {
    server_.ClientError(event, this, code);
}

void TServerClientWinSocket::Release() {
    server_.Release(this);
}
