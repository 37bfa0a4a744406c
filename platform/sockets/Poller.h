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
/// before it is closed. Every kernel call that fails raises the socket error naming it.
class TPoller {
public:
    /// Raises ESocketError when the kernel object cannot be created.
    TPoller();

    /// Readable while some watched descriptor is ready.
    int Fd() const { return poll_.Get(); }

    /// Raises ESocketError when the descriptor cannot be watched.
    void Watch(int fd, uint32_t interest, TPollable* client);
    /// Does nothing for a descriptor not watched; raises when the kernel refuses the change, and
    /// the old interest then stays.
    void Change(int fd, uint32_t interest);
    /// Does nothing for a descriptor not watched. The descriptor is forgotten even when the kernel
    /// refuses, and that failure raised afterwards, unless it says the descriptor is no longer in
    /// its set.
    void Forget(int fd);
    /// Forget for a descriptor that is closed right after: closing takes it out of the kernel's set
    /// anyway, so a refusal changes nothing and is not raised (for destructors and failure paths).
    void ForgetBeforeClose(int fd) noexcept;
    bool Watches(int fd) const { return clients_.contains(fd); }

    /// Hands one batch of the descriptors ready now to their clients, without waiting; raises when
    /// the kernel cannot tell.
    void Poll();

private:
    TFileDescriptor poll_;
    std::unordered_map<int, TPollable*> clients_;
};
