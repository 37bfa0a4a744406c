#include "MemoryStream.h"

#include "AvailableMemory.h"
#include "Exceptions.h"
#include "FileDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

/// Opens without blocking, so that a fifo is refused instead of waiting for a writer.
TFileDescriptor OpenRegularFile(const QString& path, int64_t& size) {
    TFileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
    size = status.st_size;
    return file;
}

/// Reads until `size` bytes arrived or the file ends early; returns how many arrived.
int64_t ReadAll(int fd, char* buffer, int64_t size) {
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += got;
    }
    return done;
}

} // namespace

void TMemoryStream::SetPosition(int64_t position) {
    position_ = std::max<int64_t>(position, 0);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const char* data = nullptr;
    const int64_t available = Lend(data, count);
    if (available > 0) std::memcpy(buffer, data, static_cast<size_t>(available));
    position_ += available;
    return available;
}

int64_t TMemoryStream::Lend(const char*& data, int64_t count) const {
    data = memory_.get() + std::min(position_, size_);
    return std::clamp<int64_t>(size_ - position_, 0, std::max<int64_t>(count, 0));
}

void TMemoryStream::LoadFromFile(const QString& path) {
    int64_t size = 0;
    const TFileDescriptor file = OpenRegularFile(path, size);
    const auto outOfMemory = [] {
        return EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    };
    if (size > AvailableMemory()) throw outOfMemory();
    std::unique_ptr<char[]> memory(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!memory) throw outOfMemory();
    if (ReadAll(file.Get(), memory.get(), size) != size)
        throw EReadError(QStringLiteral("Stream read error"));
    memory_ = std::move(memory);
    size_ = size;
    position_ = 0;
}
