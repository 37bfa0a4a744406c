#pragma once

#include <QString>

#include <netinet/in.h>

#include <chrono>

/// How long one reverse lookup may hold the calling thread. The peer texts ask for a name three
/// times a connection on the GUI thread, and the C library's resolver waits 5 s a try on a name
/// server that does not answer, twice and for every server: the window would freeze for as long.
/// Half a second is well above the time an answering server on the link takes (milliseconds) and
/// keeps a silent one to a short stall of the window.
inline constexpr std::chrono::milliseconds kReverseLookupDeadline{500};

/// The longest host name kept: the longest name DNS can spell. A longer one (only /etc/hosts can
/// hold it) is no name.
inline constexpr int kLongestHostName = 253;

/// The host name of `address` by a reverse lookup on the calling thread, as the C library finds
/// it: /etc/hosts first, then the name servers of /etc/resolv.conf, both read afresh for every
/// call. Empty when the address has no name, when no answer came within kReverseLookupDeadline, on
/// any failure, and when the name is no plain host name: not UTF-8, longer than kLongestHostName
/// bytes, or holding a character that is not printable or is white space (a line break in a log
/// line would forge another line).
QString ReverseName(const sockaddr_in& address);
