#pragma once

#include <QByteArrayView>
#include <QString>

/// The longest host name kept: the longest name DNS can spell. A longer one (only /etc/hosts can
/// hold it) is no name.
inline constexpr int kLongestHostName = 253;

/// `name` as a log line may show it, or empty when a reader could be misled by it: not UTF-8,
/// longer than kLongestHostName bytes, itself an address (a name server may answer "10.9.8.7"), or
/// holding a character that does not show as itself: white space (a line break would forge another
/// line), a control or format character, one that renders blank (fillers, the braille blank,
/// variation selectors), a combining mark with no base, or more than kMarksOnOneBase marks on one
/// base (they pile up over the line).
QString TrustedHostName(QByteArrayView name);

/// Marks on one character that a name in any script needs; more only stack up.
inline constexpr int kMarksOnOneBase = 2;
