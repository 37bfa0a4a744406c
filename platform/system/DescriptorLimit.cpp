#include "DescriptorLimit.h"

#include "KernelFile.h"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

namespace {

int SoftLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return limit.rlim_cur == RLIM_INFINITY ? INT_MAX
                                           : static_cast<int>(std::min<rlim_t>(limit.rlim_cur, INT_MAX));
}

/// The size of the descriptor table (FDSize in /proc/self/status): every open descriptor lies below
/// it. 0 when it cannot be read.
int TableSize() {
    const int64_t size = TKernelFile("/proc/self/status").Value("FDSize:").value_or(0);
    return static_cast<int>(std::clamp<int64_t>(size, 0, INT_MAX));
}

} // namespace

int RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit); // on failure the old limit stays, which is still sound
    }
    return SoftLimit();
}

int FreeDescriptors() {
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing) return 0; // the table has no room even for the listing
    int open = -1;          // the listing's own descriptor is not counted
    while (const dirent* entry = ::readdir(listing))
        if (entry->d_name[0] != '.') ++open;
    ::closedir(listing);
    return std::max(SoftLimit() - open, 0);
}

bool DescriptorsFree(int count) {
    // Counting the open descriptors takes a pass over all of them, for every client accepted; while
    // the table itself leaves enough room under the limit, no count is needed.
    const int table = TableSize();
    if (table > 0 && SoftLimit() - table >= count) return true;
    return FreeDescriptors() >= count;
}
