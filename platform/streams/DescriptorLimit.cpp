#include "DescriptorLimit.h"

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
