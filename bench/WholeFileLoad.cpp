/*
 * Reads a file into one heap buffer, giving up with a null `bytes` at the first failed step.
 */
#include "WholeFileLoad.h"

#include "AvailableMemory.h"
#include "FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <new>

TWholeFile LoadWholeFile(const std::string& path) {
    const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || status.st_size > AvailableMemory()) return {};
    // An empty file still gets a non-null buffer, so `bytes`, not `size`, tells failure.
    TWholeFile whole{std::unique_ptr<char[]>(new (std::nothrow) char[static_cast<size_t>(status.st_size)]),
                     status.st_size};
    if (!whole.bytes) return {};
    for (int64_t done = 0; done < whole.size;) {
        const ssize_t got =
            ::read(file.Get(), whole.bytes.get() + done, static_cast<size_t>(whole.size - done));
        // Short reads just continue the loop; 0 means the file shrank after fstat.
        if (got <= 0) return {};
        done += got;
    }
    return whole;
}
