#include "FileCopy.h"

#include "AvailableMemory.h"
#include "BufferRecycler.h"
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

EOutOfMemory OutOfMemory() {
    return EOutOfMemory(QStringLiteral("Out of memory while expanding memory stream"));
}

void RequireAvailable(int64_t size) {
    if (size > AvailableMemory()) throw OutOfMemory();
}

/// A piece of `size` bytes to read into, if the memory available holds it.
std::unique_ptr<char[]> AllocatePiece(int64_t size) {
    RequireAvailable(size);
    std::unique_ptr<char[]> memory(new (std::nothrow) char[static_cast<size_t>(size)]);
    if (!memory) throw OutOfMemory();
    return memory;
}

/// A buffer for a whole file of `size` bytes: the one a released copy left, when it fits, so that
/// its pages need not be faulted in again; else a new one, if the memory available holds it once
/// the buffers held back are given up.
TPageBuffer AllocateWhole(int64_t size) {
    TBufferRecycler& recycler = TBufferRecycler::Instance();
    if (TPageBuffer kept = recycler.TakeFitting(size); kept.Valid()) return kept;
    recycler.FreeAll();
    RequireAvailable(size);
    TPageBuffer memory(size);
    if (!memory.Valid()) throw OutOfMemory();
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

/// Reads the file, as long as `held`, piece by piece against it. Invalid when every piece equals the
/// held bytes; else the file's bytes in a buffer of their own.
TPageBuffer ReadUnlessEqual(int fd, const TFileCopy& held) {
    const int64_t size = held.Size();
    std::unique_ptr<char[]> piece = AllocatePiece(std::min(kPiece, size));
    for (int64_t done = 0; done < size;) {
        const int64_t length = std::min(kPiece, size - done);
        ReadExactly(fd, piece.get(), length);
        if (std::memcmp(piece.get(), held.Data() + done, static_cast<size_t>(length)) != 0) {
            TPageBuffer bytes = AllocateWhole(size);
            std::memcpy(bytes.Data(), held.Data(), static_cast<size_t>(done));
            std::memcpy(bytes.Data() + done, piece.get(), static_cast<size_t>(length));
            piece.reset();
            ReadExactly(fd, bytes.Data() + done + length, size - done - length);
            return bytes;
        }
        done += length;
    }
    return {};
}

/// The latest copy of `path` if someone still holds it and it has `size` bytes.
std::shared_ptr<const TFileCopy> HeldCopy(const QString& path, int64_t size) {
    const auto latest = LatestCopies().constFind(path);
    if (latest == LatestCopies().cend()) return nullptr;
    std::shared_ptr<const TFileCopy> held = latest->lock();
    return held && held->Size() == size ? held : nullptr;
}

} // namespace

void TFileCopy::ServingStarted(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    TBufferRecycler::Instance().Hold(status.st_size);
}

void TFileCopy::ServingEnded() {
    TBufferRecycler::Instance().LetGo();
}

TFileCopy::TFileCopy(QString path, TPageBuffer bytes, int64_t size)
    : path_(std::move(path)), bytes_(std::move(bytes)), size_(size) {}

TFileCopy::~TFileCopy() {
    TBufferRecycler::Instance().Release(std::move(bytes_));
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
    TPageBuffer bytes;
    if (held) {
        bytes = ReadUnlessEqual(file.Get(), *held);
        if (!bytes.Valid()) return held;
    } else {
        bytes = AllocateWhole(size);
        ReadExactly(file.Get(), bytes.Data(), size);
    }
    std::shared_ptr<const TFileCopy> copy(new TFileCopy(path, std::move(bytes), size));
    LatestCopies().insert(path, copy);
    return copy;
}
