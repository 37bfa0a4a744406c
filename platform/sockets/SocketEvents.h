#pragma once

#include <functional>

class QObject;
class TCustomWinSocket;

enum TServerType { stNonBlocking, stThreadBlocking };

/// What a client connection reports to its listener's event handlers.
enum class TSocketEvent { Connect, Read, Write, Disconnect };

/// Where an error arose, for OnClientError.
enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept };

/// `Sender` is the listening socket object, `Socket` the client connection.
using TSocketNotifyEvent = std::function<void(QObject* Sender, TCustomWinSocket* Socket)>;
/// Setting `ErrorCode` to 0 marks the error handled; otherwise the default handling applies to it.
using TSocketErrorEvent =
    std::function<void(QObject* Sender, TCustomWinSocket* Socket, TErrorEvent ErrorEvent, int& ErrorCode)>;

/// The handlers of a listener's client events, as the listener component holds them and its
/// listening socket raises them.
struct TClientEvents {
    TSocketNotifyEvent OnClientConnect;
    TSocketNotifyEvent OnClientDisconnect;
    TSocketNotifyEvent OnClientWrite;
    TSocketNotifyEvent OnClientRead;
    /// Unassigned, an error notification raises "Asynchronous socket error %d" and a failed send
    /// changes nothing.
    TSocketErrorEvent OnClientError;
};
