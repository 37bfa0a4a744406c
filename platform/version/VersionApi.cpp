#include "VersionApi.h"

#include "Bytes.h"
#include "ElfSection.h"
#include "FileDescriptor.h"
#include "Utf16.h"

#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little,
              "VS_FIXEDFILEINFO is handed out as the record stores it");

namespace {

/// `path` opened for reading. Opening never waits: a pipe's reads just fail.
TFileDescriptor OpenForReading(LPCSTR path) {
    return TFileDescriptor(path ? ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1);
}

/// All of `into` from `offset` of `file`, or false.
bool ReadAt(const TFileDescriptor& file, std::uint64_t offset, std::span<std::uint8_t> into) {
    constexpr auto kMaxOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    if (offset > kMaxOffset || into.size() > kMaxOffset - offset) return false;
    for (std::size_t done = 0; done < into.size();) {
        const ssize_t n =
            ::pread(file.Get(), into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/// The file's record section, if it can hold a record.
std::optional<TFileRange> FindRecord(const TFileDescriptor& file) {
    if (!file.Valid()) return std::nullopt;
    const auto range = FindElfSection(
        [&file](std::uint64_t offset, std::span<std::uint8_t> into) { return ReadAt(file, offset, into); },
        kVersionRecordSection);
    if (!range || range->size < kRecordNodeHeader || range->size > kMaxRecordSize) return std::nullopt;
    return range;
}

} // namespace

DWORD VersionBlockSize(DWORD recordBytes) {
    return recordBytes + static_cast<DWORD>(Utf8Capacity(recordBytes)) + 1;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule != nullptr || lpFilename == nullptr || nSize == 0) return 0;
    // A path that fills the buffer has at least nSize characters: too long either way.
    const std::size_t room = PathBufferSize(nSize);
    const ssize_t length = ::readlink("/proc/self/exe", lpFilename, room);
    if (length < 0 || static_cast<std::size_t>(length) >= room ||
        Utf16Length({lpFilename, static_cast<std::size_t>(length)}) >= nSize) {
        lpFilename[0] = '\0';
        return 0;
    }
    lpFilename[length] = '\0';
    return static_cast<DWORD>(length);
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    const TFileDescriptor file = OpenForReading(lptstrFilename);
    const auto range = FindRecord(file);
    return range ? VersionBlockSize(static_cast<DWORD>(range->size)) : 0;
}

bool GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
    const TFileDescriptor file = OpenForReading(lptstrFilename);
    const auto range = FindRecord(file);
    if (!range || lpData == nullptr || dwLen < VersionBlockSize(static_cast<DWORD>(range->size)))
        return false;
    const std::span block(static_cast<std::uint8_t*>(lpData), range->size);
    if (!ReadAt(file, range->offset, block)) return false;
    // From here on the root node's length is the record's extent: VerQueryValueA trusts it.
    const std::size_t extent = ReadLe16(block, 0);
    return extent >= kRecordNodeHeader && extent <= range->size;
}

bool VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
    if (pBlock == nullptr || lpSubBlock == nullptr || lplpBuffer == nullptr) return false;
    // The block is the caller's writable buffer from GetFileVersionInfoA; text copies go behind
    // the record, each at a place of its own derived from the text's offset, so earlier answers
    // stay valid.
    auto* block = static_cast<std::uint8_t*>(const_cast<void*>(pBlock));
    const std::span<const std::uint8_t> record(block, ReadLe16(std::span(block, 2), 0));
    const auto value = FindRecordValue(record, lpSubBlock);
    if (!value) return false;
    UINT length = static_cast<UINT>(value->size);
    if (value->text) {
        char* text = reinterpret_cast<char*>(block + record.size() + Utf8Capacity(value->offset));
        length = static_cast<UINT>(Utf16LeToUtf8(record.subspan(value->offset, value->size), text));
        text[length++] = '\0';
        *lplpBuffer = text;
    } else {
        *lplpBuffer = block + value->offset;
    }
    if (puLen) *puLen = length;
    return true;
}
