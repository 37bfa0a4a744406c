#pragma once

#include <sys/resource.h>

/// Sets the soft limit of `resource` (RLIMIT_NOFILE, RLIMIT_AS ...) to `soft` while it lives and puts
/// the limits back as they were when it goes, so that a test that returns early leaves the later ones
/// the limit they expect.
class TLoweredLimit {
public:
    TLoweredLimit(int resource, rlim_t soft);
    ~TLoweredLimit();
    TLoweredLimit(const TLoweredLimit&) = delete;
    TLoweredLimit& operator=(const TLoweredLimit&) = delete;

    /// Whether the soft limit was set.
    bool Set() const { return set_; }
    /// The limits as they were before.
    const rlimit& Saved() const { return saved_; }

private:
    int resource_;
    rlimit saved_{};
    bool set_ = false;
};
