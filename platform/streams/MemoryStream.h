#pragma once

#include "Stream.h"

#include <QString>

#include <memory>

/// Bytes held in memory, filled from a file in one piece.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    int64_t Size() const override { return size_; }
    int64_t Position() const override { return position_; }
    void SetPosition(int64_t position) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Lend(const char*& data, int64_t count) const override;

    /// Replaces the contents with the whole of the regular file at `path` and sets the position to
    /// the first byte. Raises EFOpenError "Cannot open file <path>" when it cannot be opened for
    /// reading or is not a regular file (a fifo or device would block or never end), EOutOfMemory
    /// when the copy does not fit in the memory available, EReadError when reading yields fewer
    /// bytes than the file's size. On failure the stream is left as it was.
    void LoadFromFile(const QString& path);

    /// The first byte of the contents; Size() bytes are valid.
    const char* Memory() const { return memory_.get(); }

private:
    std::unique_ptr<char[]> memory_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};
