/*
 * Serialises a TRecordDescription into one growing buffer of nested, length-prefixed nodes.
 * WriteRecord opens the root, appends the parts that are present and closes it. A node's length is
 * known only once its children are written, so Open leaves a gap that Close fills, and inner nodes
 * must be closed before outer ones.
 */
#include "RecordWriter.h"

#include "VersionRecord.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::uint16_t kBinaryNode = 0;

/// The record's bytes as they grow; nodes are opened, filled and closed in order.
class TRecordBytes {
public:
    /// Starts a node on a 4-byte boundary; its value and children follow. Returns where it starts.
    std::size_t Open(std::u16string_view key, std::size_t valueLength, std::uint16_t type) {
        Pad();
        // Taken after the padding, so those bytes count towards the parent's length but not
        // towards this node or the sibling before it.
        const std::size_t start = bytes_.size();
        Word(0); // wLength, set by Close
        Word(Checked(valueLength));
        Word(type);
        Text(key);
        Pad();
        return start;
    }

    void Close(std::size_t start) {
        // Covers everything appended since start, header and children included. A length of 0x0134
        // is stored as 34 01.
        const std::uint16_t length = Checked(bytes_.size() - start);
        bytes_[start] = static_cast<std::uint8_t>(length);
        bytes_[start + 1] = static_cast<std::uint8_t>(length >> 8);
    }

    void Word(std::uint16_t word) {
        bytes_.push_back(static_cast<std::uint8_t>(word));
        bytes_.push_back(static_cast<std::uint8_t>(word >> 8));
    }

    /// The text and its terminator.
    void Text(std::u16string_view text) {
        for (const char16_t unit : text)
            Word(unit);
        Word(0);
    }

    void Raw(const void* data, std::size_t size) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }

    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Pad() {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
    }

    // Throws where a plain cast would silently drop the upper bits and leave a wrong length in the
    // record.
    static std::uint16_t Checked(std::size_t length) {
        if (length > kMaxRecordSize) throw std::runtime_error("the record outgrows a 16-bit length");
        return static_cast<std::uint16_t>(length);
    }

    std::vector<std::uint8_t> bytes_;
};

void WriteStringFileInfo(TRecordBytes& out, const std::vector<TStringTable>& tables) {
    const auto info = out.Open(u"StringFileInfo", 0, kTextNode);
    for (const TStringTable& table : tables) {
        const auto tableStart = out.Open(table.name, 0, kTextNode);
        for (const auto& [key, value] : table.strings) {
            // Counted in UTF-16 units, not bytes: "1.0" gives 4 although it fills 8 bytes.
            const auto stringStart = out.Open(key, value.size() + 1, kTextNode);
            out.Text(value);
            out.Close(stringStart);
        }
        out.Close(tableStart);
    }
    out.Close(info);
}

void WriteVarFileInfo(TRecordBytes& out, const std::vector<std::uint16_t>& translation) {
    const auto info = out.Open(u"VarFileInfo", 0, kTextNode);
    // A binary value is counted in bytes, so two words give 4.
    const auto var = out.Open(u"Translation", translation.size() * 2, kBinaryNode);
    for (const std::uint16_t word : translation)
        out.Word(word);
    out.Close(var);
    out.Close(info);
}

} // namespace

std::vector<std::uint8_t> WriteRecord(const TRecordDescription& description) {
    static_assert(std::endian::native == std::endian::little,
                  "the fixed part is copied as the host lays it out");
    TRecordBytes out;
    const auto root = out.Open(u"VS_VERSION_INFO", description.fixed ? kFixedPartSize : 0, kBinaryNode);
    // The root's 6 header bytes and 32 key bytes make 38, which Open pads to 40, so the fixed part
    // starts at offset 40.
    if (description.fixed) out.Raw(&*description.fixed, kFixedPartSize);
    if (!description.stringTables.empty()) WriteStringFileInfo(out, description.stringTables);
    if (description.translation) WriteVarFileInfo(out, *description.translation);
    out.Close(root);
    return out.Take();
}
