/*
 * Writes picture files for tests from described pictures: a magic number, a count, a table of
 * offsets, then each picture's header, palette and bits. WritePictureFile packs the bits with
 * Packed before it calls Header, which must state the packed size. StoreRows turns pixel values
 * into such bits, and the two packers can also be used on their own.
 */
#include "PictureWriter.h"

#include <algorithm>

namespace {

void Word(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Dword(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Word(out, value & 0xFFFF);
    Word(out, value >> 16);
}

// The low bit tells a reader the field's width: clear for one byte, set for two. 24 is written as
// 0x30, 200 as 401, or 0x91 0x01. longForm forces the wide form on small values, and values must
// stay below 0x8000.
void HalvedWord(std::vector<std::uint8_t>& out, std::uint32_t value, bool longForm) {
    if (!longForm && value < 0x80) return out.push_back(static_cast<std::uint8_t>(value * 2));
    Word(out, value * 2 + 1);
}

void HalvedDword(std::vector<std::uint8_t>& out, std::uint32_t value, bool longForm) {
    // The same scheme with two or four bytes: 96 becomes the word 192, 40000 the double word
    // 80001.
    if (!longForm && value < 0x8000) return Word(out, value * 2);
    Dword(out, value * 2 + 1);
}

std::vector<std::uint8_t> Packed(const TTestPicture& picture) {
    // These bits are written as given, while the header still names picture.packing.
    if (picture.bitsPacked) return picture.bits;
    switch (picture.packing) {
    case 1:
        return PackRunLength(picture.bits);
    case 2:
        return PackLz77(picture.bits);
    case 3:
        // Run lengths go first and LZ77 over them, so a reader undoes LZ77 first.
        return PackLz77(PackRunLength(picture.bits));
    default:
        return picture.bits;
    }
}

/// The picture's header and palette; its bits are to follow right after them.
std::vector<std::uint8_t> Header(const TTestPicture& picture, std::size_t packedSize) {
    std::vector<std::uint8_t> out{picture.kind, picture.packing};
    const bool l = picture.longFields;
    HalvedDword(out, picture.xDpi, l);
    HalvedDword(out, picture.yDpi, l);
    HalvedWord(out, picture.planes, l);
    HalvedWord(out, picture.bitCount, l);
    HalvedDword(out, picture.width, l);
    HalvedDword(out, picture.height, l);
    // A negative colorsUsed means the palette's own size; other values let the header disagree
    // with the palette.
    HalvedDword(out, picture.colorsUsed >= 0 ? picture.colorsUsed : picture.palette.size(), l);
    HalvedDword(out, 0, l);
    HalvedDword(out, static_cast<std::uint32_t>(packedSize + picture.packedSizeDelta), l);
    HalvedDword(out, 0, l);
    // Counted from the start of this picture: the fields so far, whose width varies, the two
    // 32-bit offsets below, and four bytes per colour.
    const std::size_t bitsAt = out.size() + 8 + 4 * picture.palette.size();
    Dword(out, static_cast<std::uint32_t>(bitsAt));
    Dword(out, 0);
    for (const auto& [red, green, blue] : picture.palette)
        out.insert(out.end(), {blue, green, red, 0});
    return out;
}

} // namespace

std::vector<std::uint8_t> WritePictureFile(const std::vector<TTestPicture>& pictures, std::uint16_t magic) {
    std::vector<std::uint8_t> out;
    Word(out, magic);
    Word(out, static_cast<std::uint32_t>(pictures.size()));
    std::vector<std::uint8_t> body;
    for (const TTestPicture& picture : pictures) {
        // Offsets count from the start of the file, so the body's size is read before this picture
        // is added. With two pictures the first is at 12.
        Dword(out, static_cast<std::uint32_t>(4 + 4 * pictures.size() + body.size()));
        const std::vector<std::uint8_t> packed = Packed(picture);
        const std::vector<std::uint8_t> header = Header(picture, packed.size());
        body.insert(body.end(), header.begin(), header.end());
        body.insert(body.end(), packed.begin(), packed.end());
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> StoreRows(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount,
                                    bool fromBottom) {
    const std::size_t align = fromBottom ? 4 : 2;
    const std::size_t width = rows.empty() ? 0 : rows.front().size();
    // Rounds a row up to whole units of 4 or 2 bytes. Nine pixels of one bit take 4 bytes from the
    // bottom and 2 otherwise.
    const std::size_t rowBytes = (width * bitCount + 8 * align - 1) / (8 * align) * align;
    std::vector<std::uint8_t> bits(rowBytes * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::uint8_t* row = &bits[(fromBottom ? rows.size() - 1 - y : y) * rowBytes];
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t value = rows[y][x];
            if (bitCount == 24) {
                row[3 * x] = value & 0xFF;
                row[3 * x + 1] = value >> 8 & 0xFF;
                row[3 * x + 2] = value >> 16 & 0xFF;
                continue;
            }
            const std::size_t bit = x * bitCount;
            // The leftmost pixel takes the highest bits: at four bits, pixel 0 is shifted by 4 and
            // pixel 1 by 0. The value must fit in bitCount bits, or it spills into its neighbour.
            row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - bitCount - bit % 8));
        }
    }
    return bits;
}

std::vector<std::uint8_t> PackRunLength(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t run = 1;
        // The top bit of the count marks copied bytes, so a run or a copy is at most 127 long.
        // AAABC gives 0x03 A 0x82 B C.
        while (at + run < bytes.size() && run < 127 && bytes[at + run] == bytes[at])
            ++run;
        if (run >= 2) {
            out.insert(out.end(), {static_cast<std::uint8_t>(run), bytes[at]});
            at += run;
            continue;
        }
        std::size_t copied = 1;
        // Copying stops before the next pair of equal bytes, which the outer loop then writes as a
        // run.
        while (at + copied < bytes.size() && copied < 127 &&
               (at + copied + 1 >= bytes.size() || bytes[at + copied + 1] != bytes[at + copied]))
            ++copied;
        out.push_back(static_cast<std::uint8_t>(0x80 | copied));
        out.insert(out.end(), bytes.begin() + at, bytes.begin() + at + copied);
        at += copied;
    }
    return out;
}

std::vector<std::uint8_t> PackLz77(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t flagsAt = out.size();
        out.push_back(0);
        for (int item = 0; item < 8 && at < bytes.size(); ++item) {
            std::size_t run = 0;
            // Looks only for repeats of the byte just before, from 3 to 18 long, as the length
            // less 3 has four bits. A reader must copy byte by byte, since source and target
            // overlap.
            while (at > 0 && at + run < bytes.size() && run < 18 && bytes[at + run] == bytes[at - 1])
                ++run;
            if (run < 3) {
                out.push_back(bytes[at++]);
                continue;
            }
            // Seven equal bytes become one literal and a match of six: 0x02, the byte, 0x00 0x30.
            out[flagsAt] |= static_cast<std::uint8_t>(1 << item);
            Word(out, static_cast<std::uint32_t>((run - 3) << 12)); // one byte back
            at += run;
        }
    }
    return out;
}
