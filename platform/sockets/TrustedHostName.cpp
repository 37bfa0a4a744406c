#include "TrustedHostName.h"

#include <QByteArray>
#include <QList>
#include <QStringDecoder>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

/// Characters that are printable by category and yet show nothing: Unicode's
/// Default_Ignorable_Code_Point (DerivedCoreProperties.txt) outside the format characters, which
/// are refused as unprintable, plus the braille pattern blank.
constexpr std::array<std::pair<char32_t, char32_t>, 9> kBlankRanges{{{0x034F, 0x034F},
                                                                     {0x115F, 0x1160},
                                                                     {0x17B4, 0x17B5},
                                                                     {0x180B, 0x180F},
                                                                     {0x2800, 0x2800},
                                                                     {0x3164, 0x3164},
                                                                     {0xFE00, 0xFE0F},
                                                                     {0xFFA0, 0xFFA0},
                                                                     {0xE0100, 0xE01EF}}};

bool ShowsBlank(char32_t code) {
    return std::ranges::any_of(
        kBlankRanges, [code](const auto& range) { return range.first <= code && code <= range.second; });
}

bool IsMark(char32_t code) {
    const QChar::Category category = QChar::category(code);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

bool ShowsAsItself(const QString& text) {
    int marks = kMarksOnOneBase + 1; // a mark before any base is one too many
    for (const char32_t code : text.toUcs4()) {
        if (!QChar::isPrint(code) || QChar::isSpace(code) || ShowsBlank(code)) return false;
        marks = IsMark(code) ? marks + 1 : 0;
        if (marks > kMarksOnOneBase) return false;
    }
    return true;
}

/// What the C library or a resolver would take for an address rather than a name: any form
/// inet_aton reads ("10.9.8.7", "127.1", "0x7f000001"), IPv6, and a last label of digits alone,
/// which no top-level domain has (RFC 3696, section 2), so "10.9.8.7." too.
bool IsAddress(const QByteArray& name) {
    in_addr four{};
    in6_addr six{};
    if (::inet_aton(name.constData(), &four) != 0 || ::inet_pton(AF_INET6, name.constData(), &six) == 1)
        return true;
    QByteArrayView last(name);
    if (last.endsWith('.')) last.chop(1);
    last = last.sliced(last.lastIndexOf('.') + 1);
    return !last.isEmpty() && std::ranges::all_of(last, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

QString TrustedHostName(QByteArrayView name) {
    if (name.isEmpty() || name.size() > kLongestHostName || name.contains('\0')) return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(name);
    if (decoder.hasError() || !ShowsAsItself(text) || IsAddress(name.toByteArray())) return {};
    return text;
}
