#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <sys/types.h>

/// A fault-injecting fixture at this test program's read() calls. The program is linked with
/// -Wl,--wrap=read, so that every read() its own code makes, the stream's included, passes through
/// here; the toolkit's libraries keep the system's. While a hook is armed for a file, the first read
/// of that file that ends at `offset` or beyond runs `action` on the reading thread before the
/// bytes are handed back: a test can change the file, or open it as another program would, in the
/// middle of a load.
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
