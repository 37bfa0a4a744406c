#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

/// A run of bytes in a file.
struct TFileRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

/// Fills `into` from `offset` of some source; false when the source does not hold all of it.
using TReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

/// Where the bytes of the first section called `name` lie in a little-endian ELF file, 32 or
/// 64 bit. Nothing when the source is no such file, its header, section table or section names
/// do not fit it, or the section is missing or holds no bytes in the file. The range itself is
/// not checked against the source.
std::optional<TFileRange> FindElfSection(const TReadAt& readAt, std::string_view name);
