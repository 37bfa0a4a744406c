/*
 * Finds a named section by going from the ELF header to the section table and from there to the
 * section that holds the names. The source is reached through readAt alone, and a failed read ends
 * the search with no result. The identification bytes choose a layout, which tells the later steps
 * where the fields of that ELF class lie. Table and name sizes taken from the source are checked
 * against fixed limits before memory is allocated for them.
 */
#include "ElfSection.h"

#include "Bytes.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{0x7F, 'E', 'L', 'F'};
constexpr std::size_t kIdentSize = 16;
constexpr std::size_t kClassAt = 4;
constexpr std::size_t kDataAt = 5;
constexpr std::uint8_t kLittleEndian = 1;
constexpr std::uint32_t kNoBits = 8;             // SHT_NOBITS: occupies no file bytes
constexpr std::uint32_t kExtendedIndex = 0xFFFF; // SHN_XINDEX
// Far above any real program; they keep a lying header from asking for huge buffers.
constexpr std::uint64_t kMaxTableBytes = 1 << 22;
constexpr std::uint64_t kMaxNameBytes = 1 << 20;

/// Where one ELF class keeps the fields read here.
struct TLayout {
    std::size_t headerSize;
    std::size_t tableOffsetAt;
    std::size_t entrySizeAt;
    std::size_t countAt;
    std::size_t namesIndexAt;
    std::size_t entrySize;
    std::size_t offsetAt;
    std::size_t sizeAt;
    std::size_t linkAt;
    std::size_t wordSize;
};
constexpr TLayout kElf32{52, 0x20, 0x2E, 0x30, 0x32, 40, 0x10, 0x14, 0x18, 4};
constexpr TLayout kElf64{64, 0x28, 0x3A, 0x3C, 0x3E, 64, 0x18, 0x20, 0x28, 8};

struct TSection {
    std::uint32_t name;
    std::uint32_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint32_t link;
};

/// The section table as the header describes it.
struct TTable {
    std::uint64_t offset;
    std::size_t entrySize;
    std::uint64_t count;
    std::uint32_t namesIndex;
};

// Offsets and sizes are 4 bytes wide in the 32-bit class and 8 in the 64-bit one; both are widened
// to 64 bits here.
std::uint64_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t at, const TLayout& layout) {
    return layout.wordSize == 4 ? ReadLe32(bytes, at) : ReadLe64(bytes, at);
}

// `ident` must hold at least the kIdentSize identification bytes; they are laid out alike in both
// classes, so they can be read before the class is known.
const TLayout* LayoutOf(std::span<const std::uint8_t> ident) {
    if (!std::equal(kMagic.begin(), kMagic.end(), ident.begin()) || ident[kDataAt] != kLittleEndian)
        return nullptr;
    switch (ident[kClassAt]) {
    case 1:
        return &kElf32;
    case 2:
        return &kElf64;
    default:
        return nullptr;
    }
}

// The file's own `entrySize` sets the step between entries and may exceed the layout's, in which
// case the extra bytes are skipped. The caller makes sure that `index` lies within `table`.
TSection SectionAt(std::span<const std::uint8_t> table, std::size_t index, const TLayout& layout,
                   std::size_t entrySize) {
    const auto entry = table.subspan(index * entrySize, layout.entrySize);
    return {ReadLe32(entry, 0), ReadLe32(entry, 4), ReadWord(entry, layout.offsetAt, layout),
            ReadWord(entry, layout.sizeAt, layout), ReadLe32(entry, layout.linkAt)};
}

std::optional<std::vector<std::uint8_t>> ReadBytes(const TReadAt& readAt, std::uint64_t offset,
                                                   std::uint64_t size, std::uint64_t limit) {
    // Checked before the allocation, so a huge size in the source costs no memory.
    if (size > limit) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    if (!readAt(offset, bytes)) return std::nullopt;
    return bytes;
}

/// The section table's place; with extended numbering the count and the name table's index
/// live in the first entry instead of the header.
std::optional<TTable> ReadTableInfo(const TReadAt& readAt, std::span<const std::uint8_t> header,
                                    const TLayout& layout) {
    TTable table{ReadWord(header, layout.tableOffsetAt, layout), ReadLe16(header, layout.entrySizeAt),
                 ReadLe16(header, layout.countAt), ReadLe16(header, layout.namesIndexAt)};
    // Refusing short entries keeps SectionAt within an entry, and also keeps the entry size from
    // being zero where FindElfSection divides by it.
    if (table.offset == 0 || table.entrySize < layout.entrySize) return std::nullopt;
    if (table.count == 0 || table.namesIndex == kExtendedIndex) {
        const auto first = ReadBytes(readAt, table.offset, table.entrySize, kMaxTableBytes);
        if (!first) return std::nullopt;
        const TSection zero = SectionAt(*first, 0, layout, table.entrySize);
        // The two extensions are independent: a header may carry a real count and still send the
        // reader to the first entry for the names index.
        if (table.count == 0) table.count = zero.size;
        if (table.namesIndex == kExtendedIndex) table.namesIndex = zero.link;
    }
    // Also refuses a table that is still empty after the first entry was consulted, since no index
    // is below zero.
    if (table.namesIndex >= table.count) return std::nullopt;
    return table;
}

bool NameIs(std::span<const std::uint8_t> names, std::uint32_t at, std::string_view name) {
    if (at >= names.size()) return false;
    const auto begin = names.begin() + at;
    // The name must end in a zero byte inside the table; one that runs off the end matches
    // nothing. Comparing up to that byte makes the match exact, so ".text" does not match
    // ".text.hot".
    const auto end = std::find(begin, names.end(), 0);
    return end != names.end() && std::equal(begin, end, name.begin(), name.end());
}

} // namespace

std::optional<TFileRange> FindElfSection(const TReadAt& readAt, std::string_view name) {
    std::array<std::uint8_t, 64> header{};
    if (!readAt(0, std::span(header).first(kIdentSize))) return std::nullopt;
    const TLayout* layout = LayoutOf(header);
    // Read in two steps because the header's length depends on the class: asking for 64 bytes at
    // once would refuse a 32-bit source that holds just its 52.
    if (!layout || !readAt(0, std::span(header).first(layout->headerSize))) return std::nullopt;

    const auto info = ReadTableInfo(readAt, header, *layout);
    // Dividing instead of multiplying avoids overflow with a 64-bit count. With 64-byte entries up
    // to 4194304 / 64 = 65536 sections pass, and the product below is then within the limit.
    if (!info || info->count > kMaxTableBytes / info->entrySize) return std::nullopt;
    const auto table = ReadBytes(readAt, info->offset, info->count * info->entrySize, kMaxTableBytes);
    if (!table) return std::nullopt;
    const TSection namesSection = SectionAt(*table, info->namesIndex, *layout, info->entrySize);
    if (namesSection.type == kNoBits) return std::nullopt;
    const auto names = ReadBytes(readAt, namesSection.offset, namesSection.size, kMaxNameBytes);
    if (!names) return std::nullopt;

    for (std::size_t i = 0; i < info->count; ++i) {
        const TSection section = SectionAt(*table, i, *layout, info->entrySize);
        // A section without file bytes is passed over even if its name matches, and the search
        // goes on to later ones.
        if (section.type != kNoBits && NameIs(*names, section.name, name))
            return TFileRange{section.offset, section.size};
    }
    return std::nullopt;
}
