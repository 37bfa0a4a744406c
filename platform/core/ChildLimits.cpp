#include "ChildLimits.h"

#include "ProcessSignals.h"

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
    // Runs in the child between fork and exec, where only async-signal-safe calls are allowed.
    process.setChildProcessModifier([recorded = childDescriptorLimit] {
        RestoreDefaultSignals();
        if (!recorded) return;
        const rlim_t soft = *recorded;
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
        limit.rlim_cur = std::min(soft, limit.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
}
