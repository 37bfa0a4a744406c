#include "FileCopy.h"

#include "AvailableMemory.h"
#include "Exceptions.h"
#include "FileDescriptor.h"
#include "ReadLease.h"

#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

/// How much of the file is read at a time while it is compared with a held copy.
constexpr int64_t kPiece = 1 << 20;

/// The latest copy loaded from each path, while someone holds it.
QHash<QString, std::weak_ptr<const TFileCopy>>& LatestCopies() {
    // Never destroyed, so that a copy released during the program's exit still finds it.
    static auto* latest = new QHash<QString, std::weak_ptr<const TFileCopy>>;
    return *latest;
}

EFOpenError CannotOpen(const QString& path) {
    return EFOpenError(QStringLiteral("Cannot open file %1").arg(path));
}

/// Opens without blocking, so that a fifo is refused instead of waiting for a writer.
TFileDescriptor OpenRegularFile(const QString& path, int64_t& size) {
    TFileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!file.Valid() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw CannotOpen(path);
    size = status.st_size;
    return file;
}

/// A buffer of `size` bytes, if the memory available holds it.
std::unique_ptr<char[]> Allocate(int64_t size) {
    const auto outOfMemory = [] {
        return EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
    };
    if (size > AvailableMemory()) throw outOfMemory();
    std::unique_ptr<char[]> memory(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!memory) throw outOfMemory();
    return memory;
}

/// Reads the next `size` bytes of the file; a file that ends before is a read error.
void ReadExactly(int fd, char* buffer, int64_t size) {
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) throw EReadError(QStringLiteral("Stream read error"));
        done += got;
    }
}

/// Reads the file, as long as `held`, piece by piece against it. Null when every piece equals the
/// held bytes; else the file's bytes in a buffer of their own.
std::unique_ptr<char[]> ReadUnlessEqual(int fd, const TFileCopy& held) {
    const int64_t size = held.Size();
    std::unique_ptr<char[]> piece = Allocate(std::min(kPiece, size));
    for (int64_t done = 0; done < size;) {
        const int64_t length = std::min(kPiece, size - done);
        ReadExactly(fd, piece.get(), length);
        if (std::memcmp(piece.get(), held.Data() + done, static_cast<size_t>(length)) != 0) {
            std::unique_ptr<char[]> bytes = Allocate(size);
            std::memcpy(bytes.get(), held.Data(), static_cast<size_t>(done));
            std::memcpy(bytes.get() + done, piece.get(), static_cast<size_t>(length));
            piece.reset();
            ReadExactly(fd, bytes.get() + done + length, size - done - length);
            return bytes;
        }
        done += length;
    }
    return nullptr;
}

/// The latest copy of `path` if someone still holds it and it has `size` bytes.
std::shared_ptr<const TFileCopy> HeldCopy(const QString& path, int64_t size) {
    const auto latest = LatestCopies().constFind(path);
    if (latest == LatestCopies().cend()) return nullptr;
    std::shared_ptr<const TFileCopy> held = latest->lock();
    return held && held->Size() == size ? held : nullptr;
}

} // namespace

TFileCopy::TFileCopy(QString path, std::unique_ptr<char[]> bytes, int64_t size)
    : path_(std::move(path)), bytes_(std::move(bytes)), size_(size) {}

TFileCopy::~TFileCopy() {
    // The entry of a newer copy of the same path, still held, stays.
    const auto latest = LatestCopies().find(path_);
    if (latest != LatestCopies().end() && latest->expired()) LatestCopies().erase(latest);
}

std::shared_ptr<const TFileCopy> TFileCopy::Load(const QString& path) {
    int64_t size = 0;
    const TFileDescriptor file = OpenRegularFile(path, size);
    const TReadLease lease(file.Get());
    if (lease.Grant() == TReadLease::TGrant::Writer) throw CannotOpen(path);
    std::shared_ptr<const TFileCopy> held = HeldCopy(path, size);
    std::unique_ptr<char[]> bytes;
    if (held) {
        bytes = ReadUnlessEqual(file.Get(), *held);
        if (!bytes) return held;
    } else {
        bytes = Allocate(size);
        ReadExactly(file.Get(), bytes.get(), size);
    }
    std::shared_ptr<const TFileCopy> copy(new TFileCopy(path, std::move(bytes), size));
    LatestCopies().insert(path, copy);
    return copy;
}
