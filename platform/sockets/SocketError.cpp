/*
 * Builds the socket errors as values and leaves raising to the caller, which may throw one or wrap
 * it for the error box.
 */
#include "SocketError.h"

#include <cstring>

namespace {

/// The system's text for `code` with trailing blanks, line breaks and full stops removed.
QString SystemText(int code) {
    char buffer[256];
    // GNU strerror_r may return a text outside `buffer`, so its result is used, not the array.
    QString text = QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
    while (!text.isEmpty() && QStringView(u" \t\r\n.").contains(text.back()))
        text.chop(1);
    return text;
}

} // namespace

// In the C locale, EMFILE (24) from "accept" reads "Windows socket error: Too many open files
// (24), on API 'accept'".
ESocketError SocketApiError(int code, const char* api) {
    return ESocketError(QStringLiteral("Windows socket error: %1 (%2), on API '%3'")
                            .arg(SystemText(code))
                            .arg(code)
                            .arg(QString::fromLatin1(api)));
}

ESocketError AsyncSocketError(int code) {
    return ESocketError(QStringLiteral("Asynchronous socket error %1").arg(code));
}

ESocketError SocketCreateError() {
    return ESocketError(QStringLiteral("Can't create new socket"));
}
