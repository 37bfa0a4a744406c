#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

/// The most UTF-8 bytes that `utf16Bytes` bytes of UTF-16 turn into: three per unit.
constexpr std::size_t Utf8Capacity(std::size_t utf16Bytes) {
    return utf16Bytes / 2 * 3;
}

/// Writes UTF-16LE `text`, up to its first zero unit or its end, as UTF-8 to `out`, which holds
/// at least Utf8Capacity(text.size()) bytes. An unpaired surrogate becomes U+FFFD. Adds no
/// terminator; returns the bytes written.
std::size_t Utf16LeToUtf8(std::span<const std::uint8_t> text, char* out);

/// The UTF-16 units that UTF-8 `text` decodes to: one for a character of the Basic Multilingual
/// Plane, two for one beyond it, and one for every byte that begins no well-formed sequence (it
/// decodes to U+FFFD). So no unit stands for more than three bytes.
std::size_t Utf16Length(std::string_view text);
