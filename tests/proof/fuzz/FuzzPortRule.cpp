// Arbitrary text in the port field, as UTF-8 and as raw UTF-16 units. Whatever it holds, the port
// that a start reads lies in 1..65535: the field's number, brought within the bounds when the field
// loses the focus, or 1 when it holds no number. The reading itself is checked against a second,
// independent statement of the rule: a pattern for the text and a wide conversion for the number.

#include "SpinEditValue.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
constexpr qint64 kIntMin = -2147483648LL;
constexpr qint64 kIntMax = 2147483647LL;

/// The number `digits` stands for in `base`, or empty when it does not fit in a signed 32-bit int
/// with `negative` applied.
std::optional<int> Convert(QString digits, int base, bool negative) {
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > 10) return std::nullopt;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    if (!ok) __builtin_trap(); // the pattern let through something that is no run of digits
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < kIntMin || value > kIntMax) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<int> Reference(const QString& text) {
    static const QRegularExpression rule(
        QStringLiteral(R"(\A *(?:([+-]?)([0-9]+)|(?:\$|[xX]|0[xX])([0-9A-Fa-f]+))\z)"));
    const QRegularExpressionMatch match = rule.match(text);
    if (!match.hasMatch()) return std::nullopt;
    if (match.capturedLength(2) > 0) return Convert(match.captured(2), 10, match.captured(1) == u"-");
    return Convert(match.captured(3), 16, false);
}

void Check(const QString& text) {
    const std::optional<int> read = ParseSpinEditText(text);
    if (read != Reference(text)) __builtin_trap();

    // Losing the focus: a number outside the bounds is replaced by the nearer bound; any other
    // text stays as typed. The start then reads the field's text by the rule, 1 for no number.
    const int value = SpinEditValue(text, kMinPort);
    const int clamped = std::clamp(value, kMinPort, kMaxPort);
    const QString field = clamped != value ? QString::number(clamped) : text;
    const int port = SpinEditValue(field, kMinPort);
    if (port < kMinPort || port > kMaxPort) __builtin_trap();
    if (port != (read ? std::clamp(*read, kMinPort, kMaxPort) : kMinPort)) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    std::vector<char16_t> units(size / 2);
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    Check(QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size())));
    return 0;
}
