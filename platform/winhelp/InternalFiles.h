#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// One internal file of a help file: its bytes, past its own header, within the help file's bytes.
struct TInternalFile {
    std::string name;
    std::span<const std::uint8_t> bytes;
};

/// The directory of a help file's internal files, read from its B+ tree. Every span lies inside the
/// bytes it was read from, which must outlive it.
class TInternalFiles {
public:
    /// Reads the directory of `file` (a whole help file); on damage returns nothing and says what is
    /// wrong in `error`.
    static std::optional<TInternalFiles> Read(std::span<const std::uint8_t> file, std::string& error);

    std::optional<TInternalFile> Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> files_;
};
