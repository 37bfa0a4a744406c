#pragma once

#include <cstdint>

/// A sequence of bytes read from a position. Sizes and positions are 64-bit, so copies of 2 GiB and
/// more can be described.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    virtual int64_t Size() const = 0;
    virtual int64_t Position() const = 0;
    /// Any position from 0 on may be set; one at or past the end reads nothing.
    virtual void SetPosition(int64_t position) = 0;
    /// Copies up to `count` bytes from the position into `buffer` and moves the position past them.
    /// Returns how many were copied: 0 at the end.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    /// Points `data` at up to `count` bytes from the position, without moving it, and returns how
    /// many: 0 at the end. The bytes stay valid until the stream is changed. Lets a sender offer
    /// the bytes to the transport without copying them first.
    virtual int64_t Lend(const char*& data, int64_t count) const = 0;
};
