#pragma once

#include "LingeringClose.h"
#include "MessageSource.h"
#include "NotificationTarget.h"
#include "Poller.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <deque>
#include <memory>

/// The FIFO queues of socket notifications, and the readiness that feeds them. Readiness is asked
/// of the poller without waiting whenever its descriptor turns readable in Qt's loop (any loop:
/// the main one, a modal one, a nested pump) and whenever ProcessMessages runs; each ready socket
/// posts its notifications, and the queues are then dispatched, each notification to completion
/// inside the handler guard. Handlers nest: a handler that pumps dispatches the rest of the queues
/// inside itself, so everything here is re-entrant.
///
/// The connections' own notifications (write, close, release) form one queue, dispatched until it
/// is empty. Those that open a level of nesting (a new client, any notification carrying an error,
/// which ends in a box) form the arrivals queue, dispatched only while the host lets work
/// nest; the rest of it waits, in order, until a level ends.
///
/// Every way in from Qt (the notifier, the queued wake-up) passes through the handler guard.
///
/// Shared by every listener of the program and registered with the host as a message source
/// while it lives. Owns the lingering closes; destroying it closes them at once.
class TSocketLoop : public QObject, public TMessageSource, public std::enable_shared_from_this<TSocketLoop> {
public:
    /// The loop of the program, created on first use. Needs the host (SocketHost).
    static std::shared_ptr<TSocketLoop> Instance();
    ~TSocketLoop() override;

    TPoller& Poller() { return poller_; }
    TLingeringClose& Lingering() { return lingering_; }

    /// Appends a notification for `target` to the queue.
    void Post(TNotificationTarget* target, TNotificationKind kind, int error = 0);
    /// Appends a notification for `target` to the queue once the event loop has handled what waits
    /// now (input, painting, timers, readiness): how a sending run that used up its slice continues,
    /// so that the window and the other connections get their turn in between.
    void PostAfterPending(TNotificationTarget* target, TNotificationKind kind);
    /// Dispatches the connections' notifications queued, asks the poller, and dispatches those that
    /// queued; raises when the poller fails.
    void DispatchPending() override;
    void DispatchArrivals() override;

private:
    TSocketLoop();
    void DispatchConnections();
    void DispatchAll();
    void WakeLater();
    void DispatchDeferred();

    struct TNotification {
        QPointer<TNotificationTarget> target;
        TNotificationKind kind;
        int error;
    };
    static void Deliver(const TNotification& notification);

    TPoller poller_;
    TLingeringClose lingering_{poller_};
    QSocketNotifier ready_{poller_.Fd(), QSocketNotifier::Read};
    std::deque<TNotification> queue_;
    std::deque<TNotification> arrivals_;
    std::deque<TNotification> deferred_; // waiting for deferredTurn_
    // A timer of 0 ms fires on the next turn of Qt's loop, the turn in which the window system's
    // events, the other descriptors and the posted events are handled too.
    QTimer deferredTurn_;
    bool polling_ = false;
    bool wakePosted_ = false;
};
