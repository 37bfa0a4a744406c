#pragma once

#include "FileDescriptor.h"

#include <QString>

#include <netinet/in.h>

#include <cstdint>

/// Thin wrappers over the socket calls: descriptors are opened non-blocking and close-on-exec in the
/// same call, EINTR is retried, and failures come back as errno values or ESocketError.

/// A non-blocking IPv4 listener on every local address at `port`, the system's largest backlog,
/// SO_REUSEADDR set.
/// Raises "Can't create new socket", or the socket error naming "bind" or "listen".
TFileDescriptor OpenListener(int port);

struct TAccepted {
    TFileDescriptor socket; // valid on success
    int error = 0;
};
TAccepted AcceptConnection(int listener);
/// Accept failures that leave the listener sound: the next pending connection can be tried.
bool IsTransientAcceptError(int error);

struct TSent {
    int64_t bytes = 0;
    int error = 0; // 0, EAGAIN, or the failure
};
/// One non-blocking send; never raises SIGPIPE.
TSent SendPiece(int fd, const char* data, int64_t count);

/// The error pending on the socket (SO_ERROR), cleared by this read; 0 when none.
int PendingError(int fd);
/// Bytes received and not yet read.
int UnreadBytes(int fd);
/// Bytes sent and not yet taken by the peer (the send queue); 0 when the socket cannot tell, which
/// makes the caller treat the queue as empty.
int UnsentBytes(int fd);

/// The peer's address; raises the socket error naming "getpeername".
sockaddr_in PeerAddress(int fd);
QString DottedAddress(const sockaddr_in& address);

/// Shuts the sending side down; false when the connection is no longer there to shut.
bool ShutdownSending(int fd);

enum class TInput { Drained, Ended };
/// Reads and drops what has arrived, up to a bound per call (a flood must not hold the thread);
/// Ended at the peer's end of stream or on an error.
TInput DiscardInput(int fd);

/// Whether the client has already closed or reset its side: its end of stream or its reset waits on
/// the socket. Unlike a peeking read, this sees the end behind bytes that the client sent first.
bool PeerGone(int fd);

/// Closes `socket` with a reset, so that the kernel drops what it still holds for the peer at once.
void CloseAbortively(TFileDescriptor socket);
