#pragma once

#include "MessageSource.h"

#include <exception>
#include <utility>

/// What the socket layer asks of the program it runs in, and all it knows of it: the application
/// object fills it for its lifetime; the loop exists only while a host does.
class TSocketHost {
public:
    /// Whether work that opens a level of nesting (a new client, a failure's report) may start now.
    virtual bool MayNest() const = 0;
    /// Puts a failure that escaped a handler before the user, perhaps in a loop of its own (a box).
    /// Returns whether the user has it before them.
    virtual bool ReportFailure(std::exception_ptr failure) noexcept = 0;
    /// `source` is drained by every pump until it is removed.
    virtual void AddMessageSource(TMessageSource* source) = 0;
    virtual void RemoveMessageSource(TMessageSource* source) = 0;

protected:
    ~TSocketHost() = default;
};

/// The host while it lives, else nullptr; the host sets and clears it.
inline TSocketHost* SocketHost = nullptr;

/// Runs a handler entered from Qt's loop: whatever escapes it goes to the host, because no exception
/// may unwind through Qt's code.
template <class Handler> void HostGuarded(Handler&& handler) noexcept {
    std::exception_ptr failure;
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) SocketHost->ReportFailure(failure);
}
