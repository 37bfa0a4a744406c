/*
 * Converts UTF-16LE to UTF-8 and counts the UTF-16 units that a UTF-8 text needs. Both directions
 * accept malformed input and go on after it, taking a bad unit or byte as one replacement
 * character.
 */
#include "Utf16.h"

#include "Bytes.h"

namespace {

constexpr bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

constexpr bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Writes one to four bytes without a bounds check; the room comes from the caller's Utf8Capacity.
// A surrogate pair takes four bytes where its two units allow six.
std::size_t PutUtf8(char32_t c, char* out) {
    auto put = [&](std::size_t at, unsigned bits) { out[at] = static_cast<char>(bits); };
    if (c < 0x80) {
        put(0, c);
        return 1;
    }
    if (c < 0x800) {
        put(0, 0xC0 | c >> 6);
        put(1, 0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        put(0, 0xE0 | c >> 12);
        put(1, 0x80 | (c >> 6 & 0x3F));
        put(2, 0x80 | (c & 0x3F));
        return 3;
    }
    put(0, 0xF0 | c >> 18);
    put(1, 0x80 | (c >> 12 & 0x3F));
    put(2, 0x80 | (c >> 6 & 0x3F));
    put(3, 0x80 | (c & 0x3F));
    return 4;
}

/// The bytes of the well-formed UTF-8 sequence at the start of `text`; 0 when there is none.
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    // The range of the second byte depends on the lead byte, while later ones are always 80 to BF.
    // The length test comes first, so a sequence cut off by the end of the text gives 0.
    const auto continues = [&](std::size_t length, unsigned secondLow, unsigned secondHigh) {
        if (text.size() < length || byte(1) < secondLow || byte(1) > secondHigh) return std::size_t{0};
        for (std::size_t at = 2; at < length; ++at)
            if (byte(at) < 0x80 || byte(at) > 0xBF) return std::size_t{0};
        return length;
    };
    const unsigned lead = byte(0);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continues(2, 0x80, 0xBF);
    if (lead == 0xE0) return continues(3, 0xA0, 0xBF); // no overlong form
    if (lead == 0xED) return continues(3, 0x80, 0x9F); // no surrogate
    if (lead >= 0xE1 && lead <= 0xEF) return continues(3, 0x80, 0xBF);
    if (lead == 0xF0) return continues(4, 0x90, 0xBF);
    if (lead >= 0xF1 && lead <= 0xF3) return continues(4, 0x80, 0xBF);
    if (lead == 0xF4) return continues(4, 0x80, 0x8F); // nothing above U+10FFFF
    return 0;
}

} // namespace

std::size_t Utf16LeToUtf8(std::span<const std::uint8_t> text, char* out) {
    std::size_t written = 0;
    // An odd last byte is ignored.
    for (std::size_t at = 0; at + 2 <= text.size(); at += 2) {
        char32_t c = ReadLe16(text, at);
        if (c == 0) break;
        if (IsHighSurrogate(c) && at + 4 <= text.size()) {
            const char32_t low = ReadLe16(text, at + 2);
            if (IsSurrogate(low) && !IsHighSurrogate(low)) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. Without a low
                // surrogate after it, the high one is replaced alone and the next unit is read on
                // its own.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        written += PutUtf8(IsSurrogate(c) ? char32_t{0xFFFD} : c, out + written);
    }
    return written;
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        units += length == 4 ? 2 : 1;
        // A bad byte is stepped over singly, so the loop always advances: E2 82 without its third
        // byte counts as two units.
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return units;
}
