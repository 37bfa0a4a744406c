#include "AvailableMemory.h"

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

/// The number after `key` in a file of "key value" lines, such as /proc/meminfo or memory.stat.
std::optional<int64_t> KeyedValue(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string name;
    int64_t value = 0;
    std::string rest;
    while (in >> name >> value) {
        std::getline(in, rest);
        if (name == key) return value;
    }
    return std::nullopt;
}

/// A file holding one number; empty for "max" or anything unreadable.
std::optional<int64_t> NumberIn(const fs::path& file) {
    std::ifstream in(file);
    int64_t value = 0;
    if (in >> value) return value;
    return std::nullopt;
}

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

/// What is left under the limit of the group at `folder`, or kUnlimited when it has none.
int64_t LeftInGroup(const fs::path& folder, bool v2) {
    const auto limit = NumberIn(folder / (v2 ? "memory.max" : "memory.limit_in_bytes"));
    const auto usage = NumberIn(folder / (v2 ? "memory.current" : "memory.usage_in_bytes"));
    if (!limit || !usage || *limit >= kUnlimited / 2) return kUnlimited;
    const auto droppable = KeyedValue(folder / "memory.stat", v2 ? "inactive_file" : "total_inactive_file");
    return std::max<int64_t>(*limit - (*usage - std::min(droppable.value_or(0), *usage)), 0);
}

int64_t LeftInGroups() {
    int64_t left = kUnlimited;
    for (const TMemoryGroup& group : MemoryGroups())
        for (fs::path folder = group.group;; folder = folder.parent_path()) {
            left = std::min(left, LeftInGroup(folder, group.v2));
            if (folder == group.mount || !folder.has_relative_path()) break;
        }
    return left;
}

} // namespace

int64_t AvailableMemory() {
    const auto kibibytes = KeyedValue("/proc/meminfo", "MemAvailable:");
    const int64_t system = kibibytes ? *kibibytes * 1024 : kUnlimited;
    return std::min(system, LeftInGroups());
}
