#pragma once

/// Messages that wait outside Qt's own queue (the socket notifications). ProcessMessages and the
/// loop dispatch every message waiting then before they deliver Qt's queued events.
class TMessageSource {
public:
    /// Dispatches every message waiting now, each to completion; returns without waiting for more.
    virtual void DispatchPending() = 0;

protected:
    ~TMessageSource() = default;
};
