#pragma once

#include "Stream.h"

#include <algorithm>
#include <cstring>

/// Bytes owned elsewhere, read as a stream, so that every round hands the same gibibyte over and
/// measures the sending alone, not the loading and freeing of a copy. The bytes must outlive it.
class TBorrowedStream : public TStream {
public:
    TBorrowedStream(const char* data, int64_t size) : data_(data), size_(size) {}

    int64_t Size() const override { return size_; }
    int64_t Position() const override { return position_; }
    void SetPosition(int64_t position) override { position_ = std::max<int64_t>(position, 0); }
    int64_t Read(void* buffer, int64_t count) override {
        const char* data = nullptr;
        const int64_t available = Lend(data, count);
        std::memcpy(buffer, data, static_cast<size_t>(available));
        position_ += available;
        return available;
    }
    int64_t Lend(const char*& data, int64_t count) const override {
        data = data_ + std::min(position_, size_);
        return std::clamp<int64_t>(size_ - position_, 0, count);
    }

private:
    const char* data_;
    int64_t size_;
    int64_t position_ = 0;
};
