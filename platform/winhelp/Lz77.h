#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct TLz77Result {
    std::vector<std::uint8_t> bytes;
    bool truncated = false; // the data went on past maxOutput: the rest was not decoded
};

/// Unpacks the help format's LZ77 (helpfile.txt, "|Phrase" and "LZ77": a flag byte per eight items; a set bit
/// is a 16-bit word of a 12-bit distance less one and a 4-bit length less three, a clear bit a literal byte)
/// into at most `maxOutput` bytes. Packed data that ends inside an item ends the output there; a distance
/// before the start of the output reads zeros.
TLz77Result Lz77Decompress(std::span<const std::uint8_t> packed, std::size_t maxOutput);
