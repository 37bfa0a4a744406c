#pragma once

#include "LingeringClose.h"
#include "MessageSource.h"
#include "NotificationTarget.h"
#include "Poller.h"

#include <QPointer>
#include <QSocketNotifier>

#include <deque>
#include <memory>

/// The one FIFO queue of socket notifications, and the readiness that feeds it. Readiness is asked
/// of the poller without waiting whenever its descriptor turns readable in Qt's loop (any loop:
/// the main one, a modal one, a nested pump) and whenever ProcessMessages runs; each ready socket
/// posts its notifications, and the queue is then dispatched until it is empty, each notification
/// to completion inside the handler guard. Handlers nest: a handler that pumps dispatches the rest
/// of the queue inside itself, so everything here is re-entrant.
///
/// Shared by every listener of the program and registered with the application as a message source
/// while it lives. Owns the lingering closes; destroying it closes them at once.
class TSocketLoop : public QObject, public TMessageSource, public std::enable_shared_from_this<TSocketLoop> {
public:
    /// The loop of the program, created on first use. Needs the application object.
    static std::shared_ptr<TSocketLoop> Instance();
    ~TSocketLoop() override;

    TPoller& Poller() { return poller_; }
    TLingeringClose& Lingering() { return lingering_; }

    /// Appends a notification for `target` to the queue.
    void Post(TNotificationTarget* target, TNotificationKind kind, int error = 0);
    /// Dispatches what is queued, asks the poller, and dispatches what that queued.
    void DispatchPending() override;

private:
    TSocketLoop();
    void Dispatch();
    void WakeLater();

    struct TNotification {
        QPointer<TNotificationTarget> target;
        TNotificationKind kind;
        int error;
    };

    TPoller poller_;
    TLingeringClose lingering_{poller_};
    QSocketNotifier ready_{poller_.Fd(), QSocketNotifier::Read};
    std::deque<TNotification> queue_;
    bool polling_ = false;
    bool wakePosted_ = false;
};
