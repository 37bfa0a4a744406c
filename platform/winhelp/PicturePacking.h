#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

/// How a picture's bits are packed inside its file: PackingMethod (helpfile.txt, "Format of Pictures").
enum class EPicturePacking : std::uint8_t {
    None = 0,
    RunLength = 1,
    Lz77 = 2,
    Lz77ThenRunLength = 3, ///< run-length packed first, the result LZ77 packed
};

/// The bits of a picture, unpacked: at most `limit` bytes, so that packed data claiming more costs
/// nothing beyond what the picture needs. Fewer bytes than `limit` come back when the data end
/// first; the caller decides whether that is enough. Nothing for a packing it does not know.
std::optional<std::vector<std::uint8_t>>
UnpackPictureBits(std::uint8_t packing, std::span<const std::uint8_t> packed, std::size_t limit);
