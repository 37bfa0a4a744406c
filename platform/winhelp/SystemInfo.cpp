/*
 * Checks the fixed header of |SYSTEM, then walks the typed, length-prefixed records behind it
 * until the bytes run out, gathering what they say in one TSystemInfo.
 */
#include "SystemInfo.h"

#include "ByteReader.h"
#include "HelpDamage.h"
#include "Text1252.h"

namespace {

// helpfile.txt, "|SYSTEM": SYSTEMHEADER (Magic, Minor, Major, GenDate, Flags), then SYSTEMRECs once
// Minor is above 16; Flags 4 and 8 say LZ77 with topic blocks of 4 and 2 KiB.
constexpr std::uint16_t kSystemMagic = 0x036C;
constexpr int kFirstMinorWithRecords = 17;
constexpr std::uint16_t kLz77With4k = 4;
constexpr std::uint16_t kLz77With2k = 8;

enum TRecordType : std::uint16_t { kTitle = 1, kCopyright = 2, kContents = 3 };

// Types not listed above change nothing, and a repeated type overwrites the earlier value. A
// contents record under four bytes leaves the field as it was instead of raising damage.
void ReadRecord(TSystemInfo& info, std::uint16_t type, std::span<const std::uint8_t> data) {
    TByteReader reader(data);
    if (type == kTitle) info.title = Utf8From1252(reader.StringZ());
    if (type == kCopyright) info.copyright = Utf8From1252(reader.StringZ());
    if (type == kContents) {
        const std::uint32_t offset = reader.U32();
        if (!reader.Failed()) info.contents = offset;
    }
}

} // namespace

TSystemInfo ReadSystem(std::span<const std::uint8_t> bytes) {
    TByteReader reader(bytes);
    const std::uint16_t magic = reader.U16();
    TSystemInfo info;
    info.minor = reader.U16();
    reader.Skip(2 + 4); // major, date
    const std::uint16_t flags = reader.U16();
    Require(!reader.Failed() && magic == kSystemMagic, "its system record is missing or damaged");
    Require(info.minor >= kFirstMinorWithRecords,
            "it was made for Windows 3.0, whose help files are not read");
    // The flags are compared whole, not bit by bit: 12 gives lz77 false and blocks of 4096.
    info.lz77 = flags == kLz77With4k || flags == kLz77With2k;
    info.topicBlockSize = flags == kLz77With2k ? 2048 : 4096;
    // Type and size take four bytes, so a record of size 0 still moves on; one to three stray
    // bytes at the end raise THelpDamage.
    while (!reader.AtEnd()) {
        const std::uint16_t type = reader.U16();
        const std::uint16_t size = reader.U16();
        const auto data = reader.Bytes(size);
        Require(!reader.Failed(), "its system record is cut short");
        ReadRecord(info, type, data);
    }
    return info;
}
