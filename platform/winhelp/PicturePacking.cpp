#include "PicturePacking.h"

#include "Lz77.h"

#include <algorithm>

namespace {

/// RunLen of helpfile.txt, "Format of Pictures": a count byte with its top bit set copies that many
/// following bytes (less the bit); any other repeats the next byte that many times.
std::vector<std::uint8_t> RunLengthUnpack(std::span<const std::uint8_t> packed, std::size_t limit) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (at < packed.size() && out.size() < limit) {
        const std::uint8_t count = packed[at++];
        const std::size_t room = limit - out.size();
        if (count & 0x80) {
            const std::size_t n = std::min({std::size_t{count & 0x7Fu}, packed.size() - at, room});
            out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
            at += n;
        } else if (at < packed.size()) {
            out.insert(out.end(), std::min(std::size_t{count}, room), packed[at++]);
        }
    }
    return out;
}

/// Unpacked LZ77 cut at `limit`. The decompressor stops before a run that would pass its bound, so
/// it is given room for one more run: bits whose last run runs past the picture's end still fill it.
std::vector<std::uint8_t> Lz77Unpack(std::span<const std::uint8_t> packed, std::size_t limit) {
    constexpr std::size_t kLongestRun = 18;
    std::vector<std::uint8_t> out = Lz77Decompress(packed, limit + kLongestRun).bytes;
    out.resize(std::min(out.size(), limit));
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>>
UnpackPictureBits(std::uint8_t packing, std::span<const std::uint8_t> packed, std::size_t limit) {
    switch (static_cast<EPicturePacking>(packing)) {
    case EPicturePacking::None:
        return std::vector<std::uint8_t>(packed.begin(), packed.begin() + std::min(packed.size(), limit));
    case EPicturePacking::RunLength:
        return RunLengthUnpack(packed, limit);
    case EPicturePacking::Lz77:
        return Lz77Unpack(packed, limit);
    case EPicturePacking::Lz77ThenRunLength:
        // A run-length item of a non-zero count yields at least one byte for every two it takes.
        // Items of count zero yield nothing: bits padded with them past this bound are cut here,
        // and the picture is then refused as ending early.
        return RunLengthUnpack(Lz77Unpack(packed, 2 * limit + 2), limit);
    }
    return std::nullopt;
}
