#include "FontTable.h"

#include "ByteReader.h"
#include "HelpDamage.h"
#include "Text1252.h"

#include <string>

namespace {

// helpfile.txt, "|FONT": a header of NumFacenames, NumDescriptors, FacenamesOffset and
// DescriptorsOffset; descriptors are struct oldfont until FacenamesOffset reaches 12.
constexpr std::size_t kClassicDescriptor = 11;
constexpr std::uint16_t kFirstLaterLayout = 12;

// FAM_* of helpfile.txt, "|FONT", which are not Windows' FF_* values.
TFontFamily Family(std::uint8_t family) {
    switch (family) {
    case 1:
        return TFontFamily::Modern;
    case 2:
        return TFontFamily::Roman;
    case 3:
        return TFontFamily::Swiss;
    case 4:
        return TFontFamily::Script;
    case 5:
        return TFontFamily::Decorative;
    default:
        return TFontFamily::Unknown;
    }
}

/// struct oldfont: Attributes (Bold 1, Italic 2, Underline 4, StrikeOut 8, DoubleUnderline 0x10),
/// HalfPoints, FontFamily, FacenameIndex, FGRGB[3], BGRGB[3].
THelpFont Classic(TByteReader& reader, const std::vector<std::string>& faces) {
    THelpFont font;
    const std::uint8_t attributes = reader.U8();
    font.bold = attributes & 0x01;
    font.italic = attributes & 0x02;
    font.underline = attributes & 0x14; // single or double
    font.strikeOut = attributes & 0x08;
    // Stored in half points: 21 means 10.5.
    font.pointSize = reader.U8() / 2.0;
    font.family = Family(reader.U8());
    const std::uint16_t face = reader.U16();
    // A face number past the list leaves the font's default name in place.
    if (face < faces.size()) font.face = faces[face];
    const auto rgb = reader.Bytes(3);
    // Packed as 0xRRGGBB.
    if (rgb.size() == 3) font.colour = std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2];
    reader.Skip(3); // background
    return font;
}

std::vector<std::string> Faces(std::span<const std::uint8_t> bytes, std::size_t count, std::size_t width) {
    std::vector<std::string> faces;
    for (std::size_t i = 0; i < count; ++i) {
        // Each name gets a reader limited to its own slot, so one that fills the slot without a
        // NUL cannot run into the next.
        TByteReader reader(bytes.subspan(i * width, width));
        faces.push_back(Utf8From1252(reader.StringZ()));
    }
    return faces;
}

} // namespace

TFontTable ReadFonts(std::span<const std::uint8_t> bytes) {
    TFontTable table;
    TByteReader header(bytes);
    const std::uint16_t faceCount = header.U16();
    const std::uint16_t descriptorCount = header.U16();
    const std::uint16_t facesAt = header.U16();
    const std::uint16_t descriptorsAt = header.U16();
    // An empty span stands for a file without the table and is no damage; it goes straight to the
    // plain font below.
    if (!bytes.empty()) {
        Require(!header.Failed() && facesAt <= descriptorsAt && descriptorsAt <= bytes.size(),
                "its font table is damaged");
        // The later layouts (multimedia viewers) are not read: their text keeps the plain font.
        if (facesAt < kFirstLaterLayout) {
            // The slot width is not stored but follows from the space between the two offsets: 160
            // bytes for 5 faces make 32 each. Rounding down keeps all slots before the
            // descriptors.
            const std::size_t width = faceCount == 0 ? 0 : (descriptorsAt - facesAt) / faceCount;
            const auto faces = Faces(bytes.subspan(facesAt, width * faceCount), faceCount, width);
            TByteReader descriptors(bytes.subspan(descriptorsAt));
            Require(descriptors.Remaining() >= kClassicDescriptor * descriptorCount,
                    "its font table is cut short");
            for (std::size_t i = 0; i < descriptorCount; ++i)
                table.fonts.push_back(Classic(descriptors, faces));
        } else {
            table.twipsPerUnit = 1;
        }
    }
    // Also reached with the later layout and with a classic table of no descriptors.
    if (table.fonts.empty()) table.fonts.push_back(THelpFont{"Arial", 10});
    return table;
}
