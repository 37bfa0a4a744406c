#pragma once

#include "FreePort.h"
#include "ProcessProbes.h"

#include <QByteArray>

/// What the socket tests look at from outside the layer.

/// The server's descriptor of the connection whose client end sits at local port `clientPort`, or -1.
int ServerSideOf(int clientPort);
/// The lowest port an unprivileged program may bind (1024 unless the kernel was told otherwise).
int UnprivilegedPortStart();
/// Whether a connection from `port` waits in TIME_WAIT (so that binding it again needs SO_REUSEADDR).
bool TimeWaitOn(int port);
/// How many connections wait unaccepted in the backlog of this process's listener at `port`; -1
/// when it has none there.
int BacklogLength(int port);
/// How many of the connections that this process's listener at `port` accepted hold bytes in their
/// send queue: those it has handed bytes that their clients have not taken yet.
int SendingConnections(int port);
/// Waits, handling no events meanwhile, until at least `length` connections wait in that backlog;
/// false when they do not within 20 s.
bool BacklogReaches(int port, int length);
/// Whether this process sees no network interface but loopback, so that a name lookup cannot leave
/// the machine.
bool OnlyLoopback();
/// `size` bytes of a pattern that shows a lost, doubled or shifted piece.
QByteArray PatternBytes(qsizetype size);
