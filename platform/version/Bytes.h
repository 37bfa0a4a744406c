#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Little-endian reads; the caller has checked that the bytes lie within `bytes`.

inline std::uint16_t ReadLe16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return ReadLe16(bytes, at) | std::uint32_t{ReadLe16(bytes, at + 2)} << 16;
}

inline std::uint64_t ReadLe64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return ReadLe32(bytes, at) | std::uint64_t{ReadLe32(bytes, at + 4)} << 32;
}
