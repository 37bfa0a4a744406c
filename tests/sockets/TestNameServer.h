#pragma once

#include "FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <netinet/in.h>

#include <atomic>
#include <map>
#include <thread>

/// A name server on loopback for reverse lookups of 127.0.0.N, on a thread of its own: it reads
/// every query and answers it as its table says for N (a name, or "no such name"), or never when
/// the table has no row for N. An address query for a row's name gets the address its row gives.
class TTestNameServer {
public:
    struct TReply {
        enum class Kind { NoSuchName, Name };
        Kind kind = Kind::Name;
        QByteArray name;     // its bytes go into the answer's labels as they stand, split at dots
        int forwardHost = 0; // the name's address is 127.0.0.forwardHost, N's own for 0; none below 0
    };

    /// Listens on UDP port 53 of `address` (which takes root, or a namespace of one's own).
    TTestNameServer(const QString& address, std::map<int, TReply> replies);
    ~TTestNameServer();
    TTestNameServer(const TTestNameServer&) = delete;
    TTestNameServer& operator=(const TTestNameServer&) = delete;

    bool Listening() const { return socket_.Valid(); }
    /// The queries read so far.
    int Queries() const { return queries_; }

private:
    void Serve();
    void Answer(const QByteArray& query, const sockaddr_in& from);

    std::map<int, TReply> replies_;
    TFileDescriptor socket_;
    std::atomic<int> queries_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

/// The resolver files that tests/support/private-resolver.sh mounted for this process: the name
/// server that its /etc/resolv.conf names, and its /etc/hosts, which a test may rewrite. Present()
/// is false when the process runs without them; the test then skips, and never writes a file.
class TPrivateResolver {
public:
    TPrivateResolver();
    bool Present() const { return present_; }
    QString NameServer() const { return nameServer_; }
    /// Makes /etc/hosts hold "127.0.0.1 localhost" and `lines` (bytes as they stand), rewritten in
    /// place, so that the mount goes on showing it.
    bool WriteHosts(const QByteArrayList& lines) const;

private:
    bool present_ = false;
    QString nameServer_;
    QString hosts_;
};
