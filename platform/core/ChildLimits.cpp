#include "ChildLimits.h"

#include <QProcess>

#include <algorithm>
#include <optional>

namespace {

std::optional<rlim_t> childDescriptorLimit;

} // namespace

void SetChildDescriptorLimit(rlim_t soft) {
    childDescriptorLimit = soft;
}

void UseChildLimits(QProcess& process) {
    if (!childDescriptorLimit) return;
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
    process.setChildProcessModifier([soft = *childDescriptorLimit] {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
        limit.rlim_cur = std::min(soft, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
}
