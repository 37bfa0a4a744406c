#pragma once

#include <sys/socket.h>

/// A port that nothing is bound to now on any local address, -1 when none was found; shared by the tests and
/// the benchmarks. It lies below the range that connections take their own ports from, so that no
/// client of another test takes it first; another program may still take it before it is used.
int FreePort();

/// The IPv4 port that `name` (::getsockname or ::getpeername) gives for `fd`, -1 when it gives none.
int PortOf(int fd, int (*name)(int, sockaddr*, socklen_t*));
