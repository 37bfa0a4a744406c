#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

/// Reads little-endian values from outside bytes and never past their end: a read that would leave
/// them sets Failed(), returns zero or nothing, and so does every read after it. Callers read a
/// whole record, then check Failed() once.
class TByteReader {
public:
    explicit TByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    std::int16_t S16() { return static_cast<std::int16_t>(U16()); }
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }

    // The help format's packed numbers (helpfile.txt, "TOPICLINK": compressed shorts and longs): the
    // low bit of the first byte (or word) says whether a second one follows.
    std::uint16_t CompressedU16();
    std::int16_t CompressedS16();
    std::uint32_t CompressedU32();
    std::int32_t CompressedS32();

    /// Bytes up to a NUL (which is consumed), or up to the end when there is none.
    std::string StringZ();
    std::span<const std::uint8_t> Bytes(std::size_t count);
    void Skip(std::size_t count) { Bytes(count); }

    std::size_t Offset() const { return offset_; }
    std::size_t Remaining() const { return failed_ ? 0 : bytes_.size() - offset_; }
    bool AtEnd() const { return Remaining() == 0; }
    bool Failed() const { return failed_; }
    std::span<const std::uint8_t> Rest() const { return bytes_.subspan(failed_ ? bytes_.size() : offset_); }

private:
    bool Has(std::size_t count);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};
