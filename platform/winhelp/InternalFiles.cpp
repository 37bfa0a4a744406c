#include "InternalFiles.h"

#include "BTree.h"
#include "ByteReader.h"

namespace {

// helpfile.txt, opening section: the help file header (Magic, DirectoryStart, ...) and each internal
// file's FILEHEADER (ReservedSpace, UsedSpace, FileFlags).
constexpr std::uint32_t kHelpMagic = 0x00035F3F;
constexpr std::size_t kFileHeaderSize = 9;

/// The bytes of the internal file whose header starts at `offset`, or nothing when they leave `file`.
std::optional<std::span<const std::uint8_t>> FileAt(std::span<const std::uint8_t> file,
                                                    std::uint32_t offset) {
    // The offset is tested first so that the unsigned subtraction cannot wrap. In a 100-byte file,
    // offset 91 passes with exactly nine header bytes left, and 92 fails.
    if (offset > file.size() || file.size() - offset < kFileHeaderSize) return std::nullopt;
    TByteReader header(file.subspan(offset));
    header.Skip(4); // reserved space
    const std::uint32_t used = header.U32();
    if (used > file.size() - offset - kFileHeaderSize) return std::nullopt;
    return file.subspan(offset + kFileHeaderSize, used);
}

/// A name read from the file, fit to quote in a message: printable ASCII, and not too long.
std::string Quotable(std::string_view name) {
    std::string quoted;
    for (const char c : name.substr(0, 64))
        quoted += c >= 0x20 && c < 0x7F ? c : '?';
    return quoted;
}

} // namespace

std::optional<TInternalFiles> TInternalFiles::Read(std::span<const std::uint8_t> file, std::string& error) {
    TByteReader header(file);
    const std::uint32_t magic = header.U32();
    const std::uint32_t directoryStart = header.U32();
    if (header.Failed() || magic != kHelpMagic) {
        error = "it is not a Windows Help file";
        return std::nullopt;
    }
    const auto directory = FileAt(file, directoryStart);
    if (!directory) {
        error = "its directory lies past its end";
        return std::nullopt;
    }
    const auto tree = TBTree::Read(*directory, error);
    if (!tree) return std::nullopt;
    TInternalFiles files;
    std::string misplaced;
    const auto entry = [&](TByteReader& reader) { // DIRECTORYLEAFENTRY: FileName, FileOffset
        const std::string name = reader.StringZ();
        const auto bytes = FileAt(file, reader.U32());
        if (bytes)
            files.files_.emplace(name, *bytes);
        else
            misplaced = name;
        return bytes.has_value();
    };
    if (!tree->ForEachEntry(entry, error)) return std::nullopt;
    if (misplaced.empty()) return files;
    error = "its internal file \"" + Quotable(misplaced) + "\" lies past its end";
    return std::nullopt;
}

std::optional<TInternalFile> TInternalFiles::Find(std::string_view name) const {
    const auto found = files_.find(name);
    if (found == files_.end()) return std::nullopt;
    return TInternalFile{found->first, found->second};
}

// Names come in the map's byte order, not in directory order.
std::vector<std::string> TInternalFiles::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files_)
        names.push_back(name);
    return names;
}
