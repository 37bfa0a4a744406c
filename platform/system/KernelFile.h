#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// A small file the kernel writes (/proc's files, a control group's), read whole when constructed
/// and parsed from memory. What it holds is outside input: the read stops at kMaxBytes, a line cut
/// off there is dropped, and a number that does not parse or does not fit is no number.
class TKernelFile {
public:
    /// The files read are a few KiB; nothing beyond this is read.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    /// Reads `path` now; a file that cannot be opened or read reads as empty.
    explicit TKernelFile(const char* path);

    /// In a file of "key value" lines (/proc/meminfo, /proc/PID/status, memory.stat): the number
    /// after `key` on the first line whose first word is `key`, colon included where the file
    /// writes one ("MemAvailable:"). None when no line has the key or its value is no number.
    std::optional<int64_t> Value(std::string_view key) const;
    /// In a file holding one number (memory.max): that number; none for "max" or an empty file.
    std::optional<int64_t> Number() const;

private:
    std::string text_;
};
