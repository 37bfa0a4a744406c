#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

/// What |SYSTEM says about the file: who made it, how its topics are packed, and the texts the
/// window shows (already UTF-8).
struct TSystemInfo {
    int minor = 0;
    bool lz77 = false;
    std::size_t topicBlockSize = 4096;
    std::string title;
    std::string copyright;
    std::optional<std::uint32_t> contents; // a topic offset
};

/// Reads |SYSTEM; raises THelpDamage when it is not one or is cut short, or when the file comes from
/// a compiler older than Windows 3.1's.
TSystemInfo ReadSystem(std::span<const std::uint8_t> bytes);
