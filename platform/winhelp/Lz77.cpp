/*
 * Decodes packed bytes item by item, each a literal or a copy of earlier output, until the input
 * or the output allowance runs out.
 */
#include "Lz77.h"

#include <algorithm>

namespace {

constexpr std::size_t kWindow = 4096; // N of helpfile.txt, "LZ77": a distance has 12 bits

/// Copies `length` bytes from `distance` back; overlapping copies repeat what they just wrote.
void CopyBack(std::vector<std::uint8_t>& out, std::size_t distance, std::size_t length) {
    // Goes byte by byte because the source may run into new output: distance 1 and length 5 after
    // one 'a' give five more.
    for (std::size_t i = 0; i < length; ++i)
        out.push_back(distance <= out.size() ? out[out.size() - distance] : 0);
}

} // namespace

TLz77Result Lz77Decompress(std::span<const std::uint8_t> packed, std::size_t maxOutput) {
    TLz77Result result;
    std::vector<std::uint8_t>& out = result.bytes;
    out.reserve(std::min(maxOutput, packed.size() * 8));
    std::size_t at = 0;
    while (at < packed.size()) {
        const std::uint8_t flags = packed[at++];
        for (int bit = 0; bit < 8 && at < packed.size(); ++bit) {
            const bool reference = flags & (1 << bit);
            if (reference && at + 2 > packed.size()) return result;
            // Low byte first: 05 20 makes 0x2005, so length 3 + 2 = 5 and distance 5 + 1 = 6.
            const std::size_t word = reference ? packed[at] | packed[at + 1] << 8 : 0;
            const std::size_t length = reference ? 3 + (word >> 12) : 1;
            // out.size() never passes maxOutput, so the subtraction cannot wrap; an item that does
            // not fit is dropped whole.
            if (length > maxOutput - out.size()) {
                result.truncated = true;
                return result;
            }
            if (reference)
                CopyBack(out, (word & (kWindow - 1)) + 1, length);
            else
                out.push_back(packed[at]);
            at += reference ? 2 : 1;
        }
    }
    return result;
}
