/*
 * Hands out numbers, strings and sub-spans from a byte span while moving one offset forward. The
 * fixed-size reads and Bytes pass through Has, which guards the bounds and keeps the failure flag;
 * the wider and packed numbers are built on U8 and U16 and so inherit both.
 */
#include "ByteReader.h"

bool TByteReader::Has(std::size_t count) {
    // offset_ never exceeds the size, so this subtraction cannot wrap, whereas offset_ + count
    // could.
    if (!failed_ && count <= bytes_.size() - offset_) return true;
    failed_ = true;
    return false;
}

std::uint8_t TByteReader::U8() {
    if (!Has(1)) return 0;
    return bytes_[offset_++];
}

std::uint16_t TByteReader::U16() {
    if (!Has(2)) return 0;
    const auto value = static_cast<std::uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
    offset_ += 2;
    return value;
}

std::uint32_t TByteReader::U32() {
    // Read in its own statement, because the operands of | have no fixed order of evaluation.
    const std::uint32_t low = U16();
    return low | std::uint32_t{U16()} << 16;
}

std::uint16_t TByteReader::CompressedU16() {
    const std::uint8_t first = U8();
    if ((first & 1) == 0) return first >> 1;
    // Bytes 0x05 0x02 give 2 + 128 * 2 = 258.
    return static_cast<std::uint16_t>((first >> 1) + 128 * U8());
}

std::int16_t TByteReader::CompressedS16() {
    const std::uint8_t first = U8();
    // One byte covers -64 to 63, two cover -16384 to 16383.
    if ((first & 1) == 0) return static_cast<std::int16_t>((first >> 1) - 64);
    return static_cast<std::int16_t>((first >> 1) + 128 * U8() - 16384);
}

std::uint32_t TByteReader::CompressedU32() {
    const std::uint16_t first = U16();
    if ((first & 1) == 0) return first >> 1;
    return (first >> 1) + 32768u * U16();
}

std::int32_t TByteReader::CompressedS32() {
    const std::uint16_t first = U16();
    if ((first & 1) == 0) return (first >> 1) - 16384;
    return static_cast<std::int32_t>((first >> 1) + 32768 * std::int64_t{U16()} - 67108864);
}

std::string TByteReader::StringZ() {
    if (failed_) return {};
    const std::size_t start = offset_;
    while (offset_ < bytes_.size() && bytes_[offset_] != 0)
        ++offset_;
    std::string text(bytes_.begin() + start, bytes_.begin() + offset_);
    if (offset_ < bytes_.size()) ++offset_;
    return text;
}

std::span<const std::uint8_t> TByteReader::Bytes(std::size_t count) {
    if (!Has(count)) return {};
    const auto part = bytes_.subspan(offset_, count);
    offset_ += count;
    return part;
}
