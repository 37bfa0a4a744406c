/*
 * Turns packed palette or 24-bit rows into an opaque RGBA image whose first row is the top one.
 * ExpandBitmap locates each stored row through RowBytes and has PixelAt pick the colours out of
 * it. It relies on `bits` holding at least BitsSize() bytes and on bitCount being one of the
 * listed depths.
 */
#include "Bitmap.h"

namespace {

constexpr TRgb kBlack{};

TRgb PixelAt(const TBitmapLayout& layout, std::span<const TRgb> palette, std::span<const std::uint8_t> row,
             int x) {
    if (layout.bitCount == 24) return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
    const int perByte = 8 / layout.bitCount;
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 5 gives shift 0, the low half of
    // byte 2.
    const int shift = 8 - layout.bitCount * (x % perByte + 1);
    const std::size_t index = row[x / perByte] >> shift & ((1u << layout.bitCount) - 1);
    return index < palette.size() ? palette[index] : kBlack;
}

} // namespace

std::size_t TBitmapLayout::RowBytes() const {
    // Rows round up to whole units: 10 pixels of 4 bits are 40 bits, which take 8 bytes with
    // 32-bit padding and 6 with 16-bit padding.
    const std::size_t alignBits = fromBottom ? 32 : 16;
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount);
    return (bits + alignBits - 1) / alignBits * (alignBits / 8);
}

TRgbaImage ExpandBitmap(const TBitmapLayout& layout, std::span<const TRgb> palette,
                        std::span<const std::uint8_t> bits) {
    TRgbaImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.rgba.reserve(static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.height) * 4);
    const std::size_t rowBytes = layout.RowBytes();
    for (int y = 0; y < layout.height; ++y) {
        const int stored = layout.fromBottom ? layout.height - 1 - y : y;
        const auto row = bits.subspan(static_cast<std::size_t>(stored) * rowBytes, rowBytes);
        for (int x = 0; x < layout.width; ++x) {
            const TRgb colour = PixelAt(layout, palette, row, x);
            image.rgba.insert(image.rgba.end(), {colour.red, colour.green, colour.blue, 0xFF});
        }
    }
    return image;
}
