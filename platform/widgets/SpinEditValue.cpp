#include "SpinEditValue.h"

#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t intMax = std::numeric_limits<int>::max();

int DigitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int digit = base;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (base == 16 && u >= u'a' && u <= u'f')
        digit = u - u'a' + 10;
    else if (base == 16 && u >= u'A' && u <= u'F')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

/// The magnitude of a run of at least one digit that makes up all of `digits`. Accumulation stops
/// just past the largest magnitude a 32-bit int can take (that of its minimum), so it cannot overflow.
std::optional<std::int64_t> Magnitude(QStringView digits, int base) {
    if (digits.isEmpty()) return std::nullopt;
    std::int64_t magnitude = 0;
    for (QChar c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > intMax + 1) magnitude = intMax + 2;
    }
    return magnitude;
}

/// The digits after a hexadecimal prefix, or empty when `text` has none.
std::optional<QStringView> HexDigits(QStringView text) {
    if (text.startsWith(u'$') || text.startsWith(u'x', Qt::CaseInsensitive)) return text.mid(1);
    if (text.startsWith(u"0x", Qt::CaseInsensitive)) return text.mid(2);
    return std::nullopt;
}

std::optional<int> ParseHex(QStringView digits) {
    const auto magnitude = Magnitude(digits, 16);
    if (!magnitude || *magnitude > intMax) return std::nullopt;
    return static_cast<int>(*magnitude);
}

std::optional<int> ParseDecimal(QStringView text) {
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) text = text.mid(1);
    const auto magnitude = Magnitude(text, 10);
    if (!magnitude || *magnitude > intMax + (negative ? 1 : 0)) return std::nullopt;
    return static_cast<int>(negative ? -*magnitude : *magnitude);
}

} // namespace

std::optional<int> ParseSpinEditText(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    const QStringView number = text.mid(start);
    if (const auto digits = HexDigits(number)) return ParseHex(*digits);
    return ParseDecimal(number);
}

int SpinEditValue(QStringView text, int minValue) {
    return ParseSpinEditText(text).value_or(minValue);
}
