#include "Utf16.h"

#include "Bytes.h"

namespace {

constexpr bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

constexpr bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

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

} // namespace

std::size_t Utf16LeToUtf8(std::span<const std::uint8_t> text, char* out) {
    std::size_t written = 0;
    for (std::size_t at = 0; at + 2 <= text.size(); at += 2) {
        char32_t c = ReadLe16(text, at);
        if (c == 0) break;
        if (IsHighSurrogate(c) && at + 4 <= text.size()) {
            const char32_t low = ReadLe16(text, at + 2);
            if (IsSurrogate(low) && !IsHighSurrogate(low)) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        written += PutUtf8(IsSurrogate(c) ? char32_t{0xFFFD} : c, out + written);
    }
    return written;
}
