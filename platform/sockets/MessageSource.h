#pragma once

/// Messages that wait outside Qt's own queue (the socket notifications), in two kinds: those of
/// work already running and those that start new work. A pump of the host dispatches the first kind
/// before the user's input and the second after it, so that arrivals never starve the user.
class TMessageSource {
public:
    /// Dispatches every message of running work waiting now, each to completion; returns without
    /// waiting for more.
    virtual void DispatchPending() = 0;
    /// Dispatches the messages that start new work, each to completion, while the host lets work
    /// nest (TSocketHost::MayNest); the rest wait for a later call.
    virtual void DispatchArrivals() = 0;

protected:
    ~TMessageSource() = default;
};
