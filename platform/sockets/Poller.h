#pragma once

#include "FileDescriptor.h"

#include <cstdint>
#include <unordered_map>

/// Conditions a descriptor is watched for; Ready reports them, plus pmError and pmHangUp, which are
/// reported whether watched or not.
enum TPollMask : uint32_t {
    pmInput = 1,      // bytes (or the end) can be read
    pmOutput = 2,     // bytes can be sent
    pmPeerClosed = 4, // the peer has closed its sending side
    pmError = 8,      // an error is pending (read it with SO_ERROR)
    pmHangUp = 16,    // both directions are closed
};

/// What the poller hands a ready descriptor to.
class TPollable {
public:
    /// Called from Poll. It may change or forget any watch, its own included, but must not call out
    /// to event handlers: it runs in the middle of one batch of readiness.
    virtual void Ready(int fd, uint32_t mask) = 0;

protected:
    ~TPollable() = default;
};

/// Readiness of many descriptors from one kernel object, asked for without waiting. Level-triggered:
/// a descriptor stays ready until its condition is consumed or its watch changed, so every client
/// must consume or unwatch what it was told about. Does not own the descriptors: each is forgotten
/// before it is closed.
class TPoller {
public:
    /// Raises ESocketError when the kernel object cannot be created.
    TPoller();

    /// Readable while some watched descriptor is ready.
    int Fd() const { return poll_.Get(); }

    /// Raises ESocketError when the descriptor cannot be watched.
    void Watch(int fd, uint32_t interest, TPollable* client);
    /// Does nothing for a descriptor not watched.
    void Change(int fd, uint32_t interest);
    /// Does nothing for a descriptor not watched.
    void Forget(int fd);
    bool Watches(int fd) const { return clients_.contains(fd); }

    /// Hands one batch of the descriptors ready now to their clients, without waiting.
    void Poll();

private:
    TFileDescriptor poll_;
    std::unordered_map<int, TPollable*> clients_;
};
