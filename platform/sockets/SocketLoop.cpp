#include "SocketLoop.h"

#include "SocketHost.h"

#include <QScopedValueRollback>

std::shared_ptr<TSocketLoop> TSocketLoop::Instance() {
    static std::weak_ptr<TSocketLoop> current;
    std::shared_ptr<TSocketLoop> loop = current.lock();
    if (!loop) {
        loop.reset(new TSocketLoop);
        current = loop;
    }
    return loop;
}

TSocketLoop::TSocketLoop() {
    // The notifier is level-triggered: every activation must ask the poller, or it fires again at once.
    connect(&ready_, &QSocketNotifier::activated, this, [this] { DispatchAll(); });
    deferredTurn_.setSingleShot(true);
    connect(&deferredTurn_, &QTimer::timeout, this, [this] { DispatchDeferred(); });
    SocketHost->AddMessageSource(this);
}

TSocketLoop::~TSocketLoop() {
    if (SocketHost) SocketHost->RemoveMessageSource(this);
}

void TSocketLoop::Post(TNotificationTarget* target, TNotificationKind kind, int error) {
    const bool opensLevel = kind == TNotificationKind::Accept || error != 0;
    (opensLevel ? arrivals_ : queue_).push_back({target, kind, error});
    if (!polling_) WakeLater(); // what the poller queues is dispatched right after it
}

void TSocketLoop::PostAfterPending(TNotificationTarget* target, TNotificationKind kind) {
    deferred_.push_back({target, kind, 0});
    if (!deferredTurn_.isActive()) deferredTurn_.start(0);
}

void TSocketLoop::DispatchDeferred() {
    queue_.insert(queue_.end(), deferred_.begin(), deferred_.end());
    deferred_.clear();
    DispatchAll();
}

void TSocketLoop::DispatchPending() {
    const std::shared_ptr<TSocketLoop> keep = shared_from_this(); // a handler may drop the last listener
    DispatchConnections();
    {
        const QScopedValueRollback polling(polling_, true);
        poller_.Poll();
    }
    DispatchConnections();
}

void TSocketLoop::DispatchConnections() {
    while (!queue_.empty()) {
        const TNotification notification = queue_.front();
        queue_.pop_front();
        Deliver(notification);
    }
}

void TSocketLoop::DispatchArrivals() {
    const std::shared_ptr<TSocketLoop> keep = shared_from_this();
    while (!arrivals_.empty() && SocketHost->MayNest()) {
        const TNotification notification = arrivals_.front();
        arrivals_.pop_front();
        Deliver(notification);
    }
}

void TSocketLoop::Deliver(const TNotification& notification) {
    if (TNotificationTarget* target = notification.target)
        HostGuarded([&] { target->HandleNotification(notification.kind, notification.error); });
}

/// The way in from Qt's loops, which know nothing of our exceptions. A failing poller would fail
/// again at the next activation, which the box's own loop makes at once: its box is shown with the
/// notifier off, so that it opens one box and not one inside each.
void TSocketLoop::DispatchAll() {
    const std::shared_ptr<TSocketLoop> keep = shared_from_this();
    std::exception_ptr pollFailure;
    HostGuarded([&] {
        try {
            DispatchPending();
        } catch (...) {
            pollFailure = std::current_exception();
        }
        DispatchArrivals();
    });
    if (!pollFailure) return;
    ready_.setEnabled(false);
    SocketHost->ReportFailure(pollFailure);
    ready_.setEnabled(true);
}

/// A notification posted outside any dispatch (a handler run by a timer or a button) would otherwise
/// wait for the next readiness: one queued call dispatches it from whichever loop runs next.
void TSocketLoop::WakeLater() {
    if (wakePosted_) return;
    wakePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            wakePosted_ = false;
            DispatchAll();
        },
        Qt::QueuedConnection);
}
