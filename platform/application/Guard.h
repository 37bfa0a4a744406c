#pragma once

#include "Application.h"
#include "SocketHost.h"

#include <utility>

/// Runs one event handler the way the message loop does: whatever escapes it ends the handler and
/// goes to the default error box, through the socket layer's guard, whose host the application object
/// is. Every binding of an event to a handler passes through here, because no exception may unwind
/// through Qt's code.
template <class Handler> void Guarded(Handler&& handler) noexcept {
    HostGuarded(std::forward<Handler>(handler));
}

/// Connects a Qt signal to a handler of a form through the guard.
template <class Source, class Signal, class Handler>
void Bind(Source* source, Signal signal, Handler handler) {
    QObject::connect(source, signal, source, [handler = std::move(handler)] { Guarded(handler); });
}
