#include "DescriptorLimit.h"

#include "FileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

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
    const TFileDescriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (!status.Valid()) return 0;
    char text[4096];
    const ssize_t length = ::read(status.Get(), text, sizeof text - 1);
    if (length <= 0) return 0;
    text[length] = '\0';
    const char* field = std::strstr(text, "\nFDSize:");
    return field ? std::atoi(field + std::strlen("\nFDSize:")) : 0;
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
