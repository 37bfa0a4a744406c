/*
 * Serves reads from a shared file copy: Read copies out what Lend points at, then advances the
 * position.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>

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
    const int64_t size = Size();
    data = Memory() + std::min(position_, size);
    // Past the end, say position 12 of 10 bytes, -2 becomes 0.
    return std::clamp<int64_t>(size - position_, 0, std::max<int64_t>(count, 0));
}

void TMemoryStream::LoadFromFile(const QString& path) {
    // If Load throws, the old copy and position both remain.
    copy_ = TFileCopy::Load(path);
    position_ = 0;
}
