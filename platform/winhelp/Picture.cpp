#include "Picture.h"

#include "Bitmap.h"
#include "ByteReader.h"
#include "PicturePacking.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

/// A picture file that cannot be read as it claims to be; the text says what is wrong.
class EPictureDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A reader of the picture file from `at`, which must lie inside it.
TByteReader ReaderAt(std::span<const std::uint8_t> file, std::size_t at) {
    // An offset equal to the file size passes and gives an empty reader, so the caller's CheckRead
    // must catch the failed reads.
    if (at > file.size()) throw EPictureDamaged("a picture lies past the end of its file");
    return TByteReader(file.subspan(at));
}

// Call this after a group of reads and before relying on their values, since the reader itself
// only records a failure.
void CheckRead(const TByteReader& reader) {
    if (reader.Failed()) throw EPictureDamaged("a picture's fields run past the end of its file");
}

// helpfile.txt, "Format of Pictures": Magic, NumberOfPictures, PictureOffset[]; then at each offset
// PictureType (5 DDB, 6 DIB, 8 metafile) and PackingMethod.
constexpr std::uint16_t kSegmentedMagic = 0x506C;
constexpr std::uint16_t kMultiResolutionMagic = 0x706C;
constexpr std::uint8_t kDeviceDependent = 5;
constexpr std::uint8_t kDeviceIndependent = 6;
constexpr std::uint32_t kMaxPaletteColours = 256;

/// One picture of a picture file, as far as its header goes. `unsupported` says why it is not
/// read here; the other fields then mean nothing.
struct TPictureHeader {
    std::string unsupported;
    // Where this picture begins in the file; `packedOffset` counts from here, not from the start
    // of the file.
    std::size_t start = 0;
    std::uint8_t kind = 0;
    std::uint8_t packing = 0;
    std::uint32_t xDpi = 0;
    std::uint32_t yDpi = 0;
    TBitmapLayout layout;
    std::size_t paletteAt = 0; ///< where a device-independent bitmap's palette starts
    std::uint32_t colorsUsed = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t packedOffset = 0;
};

std::vector<std::size_t> PictureOffsets(std::span<const std::uint8_t> file) {
    TByteReader reader(file);
    const std::uint16_t magic = reader.U16();
    // The count has 16 bits, so the table is at most 65,535 entries even before the read is
    // checked.
    std::vector<std::size_t> offsets(reader.U16());
    CheckRead(reader);
    if (magic != kSegmentedMagic && magic != kMultiResolutionMagic)
        throw EPictureDamaged("a picture file does not start as one");
    if (offsets.empty()) throw EPictureDamaged("a picture file holds no picture");
    for (std::size_t& offset : offsets)
        offset = reader.U32();
    CheckRead(reader);
    return offsets;
}

/// The palette a device-dependent bitmap is drawn with: black and white, or the sixteen colours
/// of the display such bitmaps were made for.
std::vector<TRgb> DevicePalette(int bitCount) {
    if (bitCount == 1) return {{0, 0, 0}, {0xFF, 0xFF, 0xFF}};
    return {{0, 0, 0},          {0x80, 0, 0},    {0, 0x80, 0},    {0x80, 0x80, 0},
            {0, 0, 0x80},       {0x80, 0, 0x80}, {0, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
            {0x80, 0x80, 0x80}, {0xFF, 0, 0},    {0, 0xFF, 0},    {0xFF, 0xFF, 0},
            {0, 0, 0xFF},       {0xFF, 0, 0xFF}, {0, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}};
}

std::vector<TRgb> StoredPalette(std::span<const std::uint8_t> file, const TPictureHeader& header) {
    TByteReader reader = ReaderAt(file, header.paletteAt);
    const std::uint32_t colorsUsed = header.colorsUsed;
    const int bitCount = header.layout.bitCount;
    const std::uint32_t count = colorsUsed != 0 ? colorsUsed : bitCount <= 8 ? 1u << bitCount : 0;
    std::vector<TRgb> palette;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Blue, green, red, unused: a DIB's RGBQUAD (BITMAPINFO), which helpfile.txt calls COLORREF.
        const auto quad = reader.Bytes(4);
        CheckRead(reader);
        palette.push_back({quad[2], quad[1], quad[0]});
    }
    return palette;
}

/// Why a bitmap of this kind and depth is not read here; empty when it is.
std::string UnsupportedBitmap(std::uint8_t kind, std::uint16_t planes, std::uint16_t bitCount) {
    if (planes != 1) return "a bitmap in colour planes";
    // Device-dependent bitmaps store no palette, and DevicePalette covers just these two depths.
    if (kind == kDeviceDependent && bitCount != 1 && bitCount != 4)
        return "a device-dependent bitmap of " + std::to_string(bitCount) + " bits a pixel";
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return "a bitmap of " + std::to_string(bitCount) + " bits a pixel";
    return {};
}

TBitmapLayout CheckedLayout(std::uint32_t width, std::uint32_t height, int bitCount, bool fromBottom) {
    if (width == 0 || height == 0) throw EPictureDamaged("a picture has no size");
    if (width > kMaxPictureSide || height > kMaxPictureSide) throw EPictureDamaged("a picture is too large");
    return {static_cast<int>(width), static_cast<int>(height), bitCount, fromBottom};
}

// helpfile.txt, "Format of Pictures", types 5 and 6: resolution in dpi, not PelsPerMeter; offsets from
// PictureType; the palette follows at once in a DIB, with 1 << BitCount colours when ColorsUsed is 0.
TPictureHeader ReadBitmapHeader(TByteReader& reader, TPictureHeader header) {
    header.xDpi = reader.CompressedU32();
    header.yDpi = reader.CompressedU32();
    const std::uint16_t planes = reader.CompressedU16();
    const std::uint16_t bitCount = reader.CompressedU16();
    const std::uint32_t width = reader.CompressedU32();
    const std::uint32_t height = reader.CompressedU32();
    header.colorsUsed = reader.CompressedU32();
    reader.CompressedU32(); // colours important
    header.packedSize = reader.CompressedU32();
    reader.CompressedU32(); // hotspot data size
    header.packedOffset = reader.U32();
    reader.U32(); // hotspot data offset
    CheckRead(reader);
    // Decided before the palette and size checks, so that an unsupported bitmap is passed over
    // instead of making the whole file count as damaged.
    header.unsupported = UnsupportedBitmap(header.kind, planes, bitCount);
    if (!header.unsupported.empty()) return header;
    if (header.colorsUsed > kMaxPaletteColours) throw EPictureDamaged("a picture's palette is too large");
    // Device-independent bitmaps are laid out from the bottom row up, device-dependent ones from
    // the top.
    header.layout = CheckedLayout(width, height, bitCount, header.kind == kDeviceIndependent);
    // The palette follows the header directly. The reader began at `start`, so its offset is moved
    // to count from the file's beginning.
    header.paletteAt = header.start + reader.Offset();
    return header;
}

TPictureHeader ReadHeader(std::span<const std::uint8_t> file, std::size_t start) {
    TByteReader reader = ReaderAt(file, start);
    TPictureHeader header;
    header.start = start;
    header.kind = reader.U8();
    header.packing = reader.U8();
    CheckRead(reader);
    if (header.kind == kDeviceDependent || header.kind == kDeviceIndependent)
        return ReadBitmapHeader(reader, std::move(header));
    header.unsupported = header.kind == 8 ? "a metafile" : "a picture of kind " + std::to_string(header.kind);
    return header;
}

std::span<const std::uint8_t> PackedBits(std::span<const std::uint8_t> file, const TPictureHeader& header) {
    // ReadHeader has already shown that `start` lies within the file. Comparing the offset first
    // and then the size with what is left avoids a sum that could overflow.
    const std::size_t room = file.size() - header.start;
    if (header.packedOffset > room || header.packedSize > room - header.packedOffset)
        throw EPictureDamaged("a picture's bits lie past the end of its file");
    return file.subspan(header.start + header.packedOffset, header.packedSize);
}

int DpiOrDefault(std::uint32_t dpi) {
    // A resolution of zero becomes 96; larger values are capped at 65,535, which fits an int.
    return dpi != 0 ? static_cast<int>(std::min<std::uint32_t>(dpi, 0xFFFF)) : 96;
}

TRgbaImage DecodeBitmap(std::span<const std::uint8_t> file, const TPictureHeader& header) {
    const std::vector<TRgb> palette = header.kind == kDeviceIndependent
                                          ? StoredPalette(file, header)
                                          : DevicePalette(header.layout.bitCount);
    const std::size_t size = header.layout.BitsSize();
    const auto bits = UnpackPictureBits(header.packing, PackedBits(file, header), size);
    // The packing byte is first judged here, so an unknown one makes the file damaged, not
    // unsupported, even if another picture in it could be read.
    if (!bits) throw EPictureDamaged("a picture is packed in an unknown way");
    // ExpandBitmap is given bits for the whole layout or is not called at all.
    if (bits->size() < size) throw EPictureDamaged("a picture's bits end early");
    TRgbaImage image = ExpandBitmap(header.layout, palette, *bits);
    image.xDpi = DpiOrDefault(header.xDpi);
    image.yDpi = DpiOrDefault(header.yDpi);
    return image;
}

/// Of the pictures read here, the one drawn nearest to `screenDpi`; the first on a tie.
const TPictureHeader* Nearest(const std::vector<TPictureHeader>& headers, int screenDpi) {
    const TPictureHeader* best = nullptr;
    for (const TPictureHeader& header : headers) {
        if (!header.unsupported.empty()) continue;
        const auto distance = [screenDpi](const TPictureHeader& h) {
            // Widened to a signed type, since an unsigned difference would wrap for pictures below
            // the screen's resolution.
            return std::abs(static_cast<long long>(h.xDpi) - screenDpi);
        };
        // The strict comparison keeps the earlier picture: at 108 dpi, pictures of 96 and 120 are
        // both 12 away, so the first stays.
        if (!best || distance(header) < distance(*best)) best = &header;
    }
    return best;
}

} // namespace

TDecodedPicture DecodePicture(std::span<const std::uint8_t> file, int screenDpi) {
    try {
        std::vector<TPictureHeader> headers;
        // Each header is read before the choice, so one damaged header spoils the file even when
        // another picture is sound.
        for (const std::size_t offset : PictureOffsets(file))
            headers.push_back(ReadHeader(file, offset));
        const TPictureHeader* chosen = Nearest(headers, screenDpi);
        // PictureOffsets refuses an empty list, so there is a first header whose reason can be
        // given.
        if (!chosen) return {TDecodedPicture::EOutcome::Unsupported, {}, headers.front().unsupported};
        return {TDecodedPicture::EOutcome::Image, DecodeBitmap(file, *chosen), {}};
    } catch (const EPictureDamaged& damaged) {
        return {TDecodedPicture::EOutcome::Damaged, {}, damaged.what()};
    }
}
