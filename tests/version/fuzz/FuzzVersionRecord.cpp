// Feeds arbitrary bytes to the version functions twice: as a file they look for a record in,
// and as a record already copied into its block. Every value handed out is read in full, so
// the sanitizer sees any pointer or length that leaves the block.

#include "Bytes.h"
#include "VersionApi.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kPaths = [] {
    std::vector<std::string> paths{"\\", "", "\\VarFileInfo\\Translation", "\\StringFileInfo", "\\\\x\\\\"};
    for (const char* key :
         {"FileDescription", "FileVersion", "InternalName", "LegalCopyright", "ProductDescription",
          "ProductVersion", "CompanyName", "LegalTrademarks", "OriginalFileName", "ProductName", "Comments"})
        paths.push_back(std::string("\\StringFileInfo\\040904E4\\") + key);
    return paths;
}();

volatile unsigned sink;

/// Queries every path; a text copy, which lies behind the record, must end at its terminator.
void QueryAll(const void* block) {
    const auto* record = static_cast<const std::uint8_t*>(block);
    const std::size_t extent = ReadLe16({record, 2}, 0);
    for (const std::string& path : kPaths) {
        LPVOID value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block, path.c_str(), &value, &length)) continue;
        const auto* bytes = static_cast<const unsigned char*>(value);
        unsigned sum = 0;
        for (UINT i = 0; i < length; ++i)
            sum += bytes[i];
        sink = sum;
        const bool text = bytes >= record + extent;
        if (text && (length == 0 || std::strlen(static_cast<const char*>(value)) != length - 1))
            __builtin_trap();
    }
}

void AsFile(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("version-fuzz", MFD_CLOEXEC);
    if (fd < 0) __builtin_trap();
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const DWORD blockSize = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    if (blockSize > 0) {
        std::vector<char> block(blockSize);
        if (GetFileVersionInfoA(path.c_str(), 0, blockSize, block.data())) QueryAll(block.data());
    }
    close(fd);
}

/// A block as GetFileVersionInfoA leaves it for a record of the length its first word claims.
void AsRecord(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return;
    const DWORD extent = ReadLe16({data, size}, 0);
    if (extent < kRecordNodeHeader) return;
    std::vector<std::uint8_t> block(VersionBlockSize(extent));
    std::memcpy(block.data(), data, std::min<std::size_t>(size, extent));
    QueryAll(block.data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AsFile(data, size);
    AsRecord(data, size);
    return 0;
}
