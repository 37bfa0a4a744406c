#pragma once

#include "Application.h"

#include <exception>
#include <utility>

/// Runs one event handler the way the message loop does: whatever escapes it ends the handler and
/// goes to the default error box. Every binding of an event to a handler passes through here, because
/// no exception may unwind through Qt's code.
template <class Handler> void Guarded(Handler&& handler) noexcept {
    std::exception_ptr failure;
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Application->HandleException(failure);
}

/// Connects a Qt signal to a handler of a form through the guard.
template <class Source, class Signal, class Handler>
void Bind(Source* source, Signal signal, Handler handler) {
    QObject::connect(source, signal, source, [handler = std::move(handler)] { Guarded(handler); });
}
