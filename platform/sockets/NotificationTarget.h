#pragma once

#include <QObject>

/// What a notification of the socket queue tells its target.
enum class TNotificationKind {
    Accept,  // a connection is waiting on a listener
    Read,    // data arrived
    Write,   // the connection can take data
    Close,   // the peer closed, or the transport failed (the error is then nonzero)
    Release, // a closed connection asks its owner to free it
};

/// A socket object that notifications are addressed to. The queue holds it weakly: a notification
/// for a target that is gone is dropped.
class TNotificationTarget : public QObject {
public:
    using QObject::QObject;
    /// Runs on the GUI thread from the queue's dispatch, inside the handler guard.
    virtual void HandleNotification(TNotificationKind kind, int error) = 0;
};
