#pragma once

#include "FileCopy.h"
#include "Stream.h"

#include <QString>

#include <memory>

/// Bytes held in memory, filled from a file, with a read position of its own. The bytes are a
/// TFileCopy, shared with every other stream loaded from a file that held the same bytes.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;

    int64_t Size() const override { return copy_ ? copy_->Size() : 0; }
    int64_t Position() const override { return position_; }
    void SetPosition(int64_t position) override;
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Lend(const char*& data, int64_t count) const override;

    /// Replaces the contents with the whole of the regular file at `path`, read anew (shared with a
    /// held copy of equal bytes: TFileCopy::Load, which names the failures), and sets the position
    /// to the first byte. On failure the stream is left as it was.
    void LoadFromFile(const QString& path);

    /// The first byte of the contents; Size() bytes are valid.
    const char* Memory() const { return copy_ ? copy_->Data() : nullptr; }

private:
    std::shared_ptr<const TFileCopy> copy_;
    int64_t position_ = 0;
};
