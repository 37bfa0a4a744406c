#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

/// A client socket driven from the test's own thread. Connecting needs no accept on the server's
/// side (the kernel completes it into the backlog), so a test can line peers up, and then reset,
/// close or read them from inside the server's handlers at exactly the step it wants.
class TLoopbackPeer {
public:
    /// Connects from `from` (a 127.x address) to the loopback listener at `port`; Connected() says
    /// whether that worked. A `receiveBuffer` above 0 caps the kernel's buffer, so that a transfer
    /// meets would-block early.
    explicit TLoopbackPeer(int port, const QString& from = QStringLiteral("127.0.0.1"),
                           int receiveBuffer = 0);

    bool Connected() const { return connected_; }
    int LocalPort() const;

    void Send(const QByteArray& bytes);
    /// Sends a reset instead of a FIN.
    void Reset();
    void Close();

    /// Reads what has arrived, without waiting, up to `limit` bytes.
    void ReadAvailable(int64_t limit = INT64_MAX);
    const QByteArray& Received() const { return received_; }
    bool SawEnd() const { return sawEnd_; }
    bool SawReset() const { return sawReset_; }
    /// Closed here, or ended by the server.
    bool Finished() const { return !socket_.Valid() || sawEnd_ || sawReset_; }

private:
    TFileDescriptor socket_;
    bool connected_ = false;
    QByteArray received_;
    bool sawEnd_ = false;
    bool sawReset_ = false;
};
