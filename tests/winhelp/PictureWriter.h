#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

/// One picture of a test picture file. Its bits are given as the file keeps them once unpacked;
/// `packing` says how the writer packs them.
struct TTestPicture {
    std::uint8_t kind = 6; ///< 5 device-dependent bitmap, 6 device-independent, 8 metafile
    std::uint8_t packing = 0;
    int planes = 1;
    int bitCount = 8;
    int width = 1;
    int height = 1;
    int xDpi = 96;
    int yDpi = 96;
    std::vector<std::array<std::uint8_t, 3>> palette; ///< red, green, blue
    int colorsUsed = -1;                              ///< as written; -1 writes the palette's size
    std::vector<std::uint8_t> bits;
    bool bitsPacked = false; ///< the bits are written as given, already packed
    bool longFields = false; ///< every halved field in its long form
    int packedSizeDelta = 0; ///< added to the packed size the header claims
};

inline constexpr std::uint16_t kSegmentedMagic = 0x506C;
inline constexpr std::uint16_t kMultiResolutionMagic = 0x706C;

/// A picture file holding `pictures`, each header followed by its palette and packed bits.
std::vector<std::uint8_t> WritePictureFile(const std::vector<TTestPicture>& pictures,
                                           std::uint16_t magic = kSegmentedMagic);

/// Pixel values (palette indices, or 0xRRGGBB at 24 bits) given from the top row, stored as a bitmap
/// keeps them: from the bottom with rows padded to four bytes, or from the top padded to two.
std::vector<std::uint8_t> StoreRows(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount,
                                    bool fromBottom);

/// Repeated bytes as runs, the rest as copied groups.
std::vector<std::uint8_t> PackRunLength(std::span<const std::uint8_t> bytes);
/// Literal bytes, and a run one byte back wherever a byte repeats, so that runs overlap what they write.
std::vector<std::uint8_t> PackLz77(std::span<const std::uint8_t> bytes);
