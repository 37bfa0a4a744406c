#include "AvailableMemory.h"

#include "KernelFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

/// One memory hierarchy this process belongs to: its group's folder and the hierarchy's mount.
struct TMemoryGroup {
    bool v2 = false;
    fs::path mount;
    fs::path group;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

/// The mounts of the memory hierarchies: cgroup2, and cgroup with the memory controller. Each with
/// the path inside the hierarchy that the mount shows at its mount point.
struct TMount {
    bool v2;
    std::string root;
    fs::path point;
};

std::vector<TMount> MemoryMounts() {
    std::vector<TMount> mounts;
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        const std::vector<std::string> fields = Split(line.substr(0, dash), ' ');
        const std::vector<std::string> tail = Split(line.substr(dash + 3), ' ');
        if (fields.size() < 5 || tail.size() < 3) continue;
        const bool v2 = tail[0] == "cgroup2";
        const bool v1Memory =
            tail[0] == "cgroup" && (',' + tail[2] + ',').find(",memory,") != std::string::npos;
        if (v2 || v1Memory) mounts.push_back({v2, fields[3], fields[4]});
    }
    return mounts;
}

/// The folder of the group at `path` (as /proc/self/cgroup names it) under `mount`, if it exists.
std::optional<fs::path> GroupFolder(const TMount& mount, const std::string& path) {
    std::string relative = path;
    if (mount.root != "/" && relative.rfind(mount.root, 0) == 0)
        relative = relative.substr(mount.root.size());
    const fs::path inside = fs::path(relative).relative_path();
    const fs::path folder = inside.empty() ? mount.point : mount.point / inside;
    std::error_code error;
    return fs::is_directory(folder, error) ? std::optional(folder) : std::nullopt;
}

std::vector<TMemoryGroup> MemoryGroups() {
    const std::vector<TMount> mounts = MemoryMounts();
    std::vector<TMemoryGroup> groups;
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = ',' + line.substr(first + 1, second - first - 1) + ',';
        const bool v2 = controllers == ",,";
        if (!v2 && controllers.find(",memory,") == std::string::npos) continue;
        for (const TMount& mount : mounts)
            if (mount.v2 == v2)
                if (const auto folder = GroupFolder(mount, line.substr(second + 1)))
                    groups.push_back({v2, mount.point, *folder});
    }
    return groups;
}

/// A folder whose limit bounds this process: its group's in a memory hierarchy, or an ancestor's.
struct TLimitFolder {
    bool v2 = false;
    fs::path folder;
};

std::vector<TLimitFolder> LimitFolders() {
    std::vector<TLimitFolder> folders;
    for (const TMemoryGroup& group : MemoryGroups())
        for (fs::path folder = group.group;; folder = folder.parent_path()) {
            folders.push_back({group.v2, folder});
            if (folder == group.mount || !folder.has_relative_path()) break;
        }
    return folders;
}

std::optional<int64_t> NumberIn(const fs::path& file) {
    return TKernelFile(file.c_str()).Number();
}

/// What is left under the limit of the group at `folder`, or kUnlimited when it has none.
int64_t LeftInGroup(const TLimitFolder& group) {
    const fs::path& folder = group.folder;
    const auto limit = NumberIn(folder / (group.v2 ? "memory.max" : "memory.limit_in_bytes"));
    const auto usage = NumberIn(folder / (group.v2 ? "memory.current" : "memory.usage_in_bytes"));
    if (!limit || !usage || *limit >= kUnlimited / 2) return kUnlimited;
    const auto droppable = TKernelFile((folder / "memory.stat").c_str())
                               .Value(group.v2 ? "inactive_file" : "total_inactive_file");
    return std::max<int64_t>(*limit - (*usage - std::min(droppable.value_or(0), *usage)), 0);
}

int64_t LeftInGroups() {
    // The folders are found once: the process stays in its groups (nothing of ours moves it), while
    // their limits and usage change and are read at every call.
    static const std::vector<TLimitFolder> folders = LimitFolders();
    int64_t left = kUnlimited;
    for (const TLimitFolder& folder : folders)
        left = std::min(left, LeftInGroup(folder));
    return left;
}

} // namespace

int64_t AvailableMemory() {
    const auto kibibytes = TKernelFile("/proc/meminfo").Value("MemAvailable:");
    const int64_t system = kibibytes ? *kibibytes * 1024 : kUnlimited;
    return std::min(system, LeftInGroups());
}
