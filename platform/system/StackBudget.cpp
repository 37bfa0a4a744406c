/*
 * Caps the stack limit at 8 MiB and derives a nesting depth from a quarter of the stack.
 */
#include "StackBudget.h"

#include <sys/resource.h>

#include <algorithm>

int64_t MainStackBytes() {
    constexpr int64_t kAssumed = 8 << 20;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kAssumed;
    return std::min(static_cast<int64_t>(limit.rlim_cur), kAssumed);
}

int NestingBoundFor(int64_t stackBytes) {
    // 8 MiB gives (2048 - 128) / 8 = 240 levels; 512 KiB gives 0, raised to 1 below.
    const int64_t levels = (stackBytes / 4 - kStackBelowLevels) / kStackPerLevel;
    return static_cast<int>(std::max<int64_t>(levels, 1));
}
