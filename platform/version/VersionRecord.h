#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

/// The ELF section that carries a program's version record.
inline constexpr std::string_view kVersionRecordSection = ".vs_version_info";

/// A record's length is a 16-bit word.
inline constexpr std::size_t kMaxRecordSize = 0xFFFF;
/// Bytes of a node header: wLength, wValueLength, wType.
inline constexpr std::size_t kRecordNodeHeader = 6;
/// Bytes of the fixed part the root node holds as its value.
inline constexpr std::size_t kFixedPartSize = 52;
/// wType of a node whose value is text (wValueLength then counts UTF-16 units, not bytes).
inline constexpr std::uint16_t kTextNode = 1;

/// Where a node's value lies inside its record.
struct TRecordValue {
    std::size_t offset = 0;
    std::size_t size = 0; // bytes
    bool text = false;    // UTF-16LE, read up to its first zero unit
};

/// Walks a version record (little-endian VS_VERSIONINFO, starting 4-aligned) along a path of
/// backslash-separated keys, compared without regard to ASCII letter case; "\" names the root,
/// whose value is the fixed part. Nothing outside `record` is read: a node whose lengths leave
/// its parent ends the walk among its siblings, one with an unterminated key or a value past its
/// end is never matched, and a root value too short for the fixed part counts as absent.
std::optional<TRecordValue> FindRecordValue(std::span<const std::uint8_t> record, std::string_view path);
