/*
 * Saves both limits first and later undoes only a successful change.
 */
#include "LoweredLimit.h"

TLoweredLimit::TLoweredLimit(int resource, rlim_t soft) : resource_(resource) {
    if (::getrlimit(resource_, &saved_) != 0) return;
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    set_ = ::setrlimit(resource_, &lowered) == 0;
}

TLoweredLimit::~TLoweredLimit() {
    // After a failed getrlimit, saved_ would still hold zeroes.
    if (set_) ::setrlimit(resource_, &saved_);
}
