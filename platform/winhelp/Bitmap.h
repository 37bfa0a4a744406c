#pragma once

#include "RgbaImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

/// A colour of a palette.
struct TRgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

/// How a bitmap's bits lie: device-independent bitmaps keep rows from the bottom, each padded to
/// four bytes (BITMAPINFOHEADER, positive biHeight); device-dependent ones keep them from the top,
/// padded to two (BITMAP, bmWidthBytes). The leftmost pixel takes a byte's highest bits.
struct TBitmapLayout {
    int width = 0;
    int height = 0;
    int bitCount = 0; ///< 1, 4, 8 or 24
    bool fromBottom = true;
    std::size_t RowBytes() const;
    std::size_t BitsSize() const { return RowBytes() * static_cast<std::size_t>(height); }
};

/// The image of `bits` (at least layout.BitsSize() bytes). Palette bitmaps look their indices up in
/// `palette`; an index past its end is black. 24-bit bitmaps hold blue, green, red.
TRgbaImage ExpandBitmap(const TBitmapLayout& layout, std::span<const TRgb> palette,
                        std::span<const std::uint8_t> bits);
