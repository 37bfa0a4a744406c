#pragma once

#include "ProcessProbes.h"

#include <QByteArray>

/// What the socket tests look at from outside the layer.

/// A port that nothing listens on now.
int FreePort();
/// The server's descriptor of the connection whose client end sits at local port `clientPort`, or -1.
int ServerSideOf(int clientPort);
/// Whether a connection from `port` waits in TIME_WAIT (so that binding it again needs SO_REUSEADDR).
bool TimeWaitOn(int port);
/// Whether this process sees no network interface but loopback, so that a name lookup cannot leave
/// the machine.
bool OnlyLoopback();
/// `size` bytes of a pattern that shows a lost, doubled or shifted piece.
QByteArray PatternBytes(qsizetype size);
