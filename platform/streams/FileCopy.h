#pragma once

#include "PageBuffer.h"

#include <QString>

#include <cstdint>
#include <memory>

/// The bytes of a file as one load read them. Never changed afterwards, so that every holder can
/// share them; freed when the last holder lets go.
///
/// Loads and the release of the last holder happen on one thread (the GUI thread). A released
/// copy's buffer goes to TBufferRecycler, which hands it to the next load of a file of its size or
/// frees it a piece at a time from the event loop.
class TFileCopy {
public:
    /// Reads the whole regular file at `path` anew, under a read lease where the system grants one
    /// (ReadLease.h), so that no writer changes it meanwhile.
    ///
    /// When the latest copy loaded from `path` is still held and the file has its size, the file is
    /// read in pieces and each is compared with that copy: if all are equal, that copy is returned
    /// and no second buffer was ever needed; at the first difference a buffer of the file's own is
    /// taken, the equal prefix copied into it and the rest read into it.
    ///
    /// Raises EFOpenError "Cannot open file <path>" when the file cannot be opened for reading, is
    /// not a regular file (a fifo or device would block or never end) or is open for writing
    /// elsewhere while a lease could be had; EOutOfMemory when a buffer the load needs does not fit
    /// in the memory available; EReadError when reading yields fewer bytes than the file's size.
    static std::shared_ptr<const TFileCopy> Load(const QString& path);

    /// While a server serves the file at `path`: one buffer of its size is made ready now and one
    /// kept until ServingEnded, so that every load, the first included, reads into pages already
    /// there (TBufferRecycler::Hold). Nothing when the file cannot be read now: its load says why.
    static void ServingStarted(const QString& path);
    static void ServingEnded();

    ~TFileCopy();
    TFileCopy(const TFileCopy&) = delete;
    TFileCopy& operator=(const TFileCopy&) = delete;

    /// The first byte; Size() bytes are valid.
    const char* Data() const { return bytes_.Data(); }
    int64_t Size() const { return size_; }

private:
    TFileCopy(QString path, TPageBuffer bytes, int64_t size);

    QString path_;
    TPageBuffer bytes_; // handed to the recycler when the last holder lets go
    int64_t size_;
};
