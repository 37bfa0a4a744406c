#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

/// Takes one capability out of the calling thread's effective set while it lives, so that a test
/// run as root meets the permission checks an ordinary user meets.
class DroppedCapability {
public:
    explicit DroppedCapability(int capability) {
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        const unsigned bit = 1u << (capability % 32);
        if (!(lowered[capability / 32].effective & bit)) {
            lacking_ = true;
            return;
        }
        lowered[capability / 32].effective &= ~bit;
        dropped_ = lacking_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~DroppedCapability() {
        if (dropped_) ::syscall(SYS_capset, &header_, saved_);
    }
    DroppedCapability(const DroppedCapability&) = delete;
    DroppedCapability& operator=(const DroppedCapability&) = delete;

    /// Whether the thread now lacks the capability (dropped here, or never held).
    bool Lacking() const { return lacking_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lacking_ = false;
    bool dropped_ = false;
};
