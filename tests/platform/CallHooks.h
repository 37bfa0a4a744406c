#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sys/types.h>

/// Fault-injecting fixtures at this test program's system calls. The program is linked with
/// -Wl,--wrap=read,--wrap=fcntl, so that every read() and fcntl() its own code makes, the stream's
/// included, passes through here; the toolkit's libraries keep the system's.

/// While a hook is armed for a file, the first read of that file that ends at `offset` or beyond
/// runs `action` on the reading thread before the bytes are handed back: a test can change the
/// file, or open it as another program would, in the middle of a load.
class TReadHook {
public:
    TReadHook(const QString& path, int64_t offset, std::function<void()> action);
    ~TReadHook(); // disarms
    TReadHook(const TReadHook&) = delete;
    TReadHook& operator=(const TReadHook&) = delete;

    /// Whether the action has run.
    bool Ran() const { return ran_; }

    /// Called after each read of `fd` that returned bytes.
    void AfterRead(int fd);

private:
    dev_t device_ = 0;
    ino_t inode_ = 0;
    int64_t offset_;
    std::function<void()> action_;
    std::atomic<bool> ran_ = false;
};

/// While it lives, every lease is refused as the system refuses it on another user's file (EACCES),
/// for a test that cannot make a file someone else's (in a user namespace that maps only itself).
class TLeaseRefusal {
public:
    TLeaseRefusal();
    ~TLeaseRefusal();
    TLeaseRefusal(const TLeaseRefusal&) = delete;
    TLeaseRefusal& operator=(const TLeaseRefusal&) = delete;
};
