/*
 * Answers DNS queries over UDP from a fixed table, and rewrites a privately mounted hosts file.
 * The server's constructor stores the table and binds the socket before it starts the thread, so
 * the thread reads both without a lock; the query count and the stop flag are atomics. On that
 * thread Serve takes in a datagram and hands it to Answer, which parses the question and sends a
 * reply built from a header, the echoed question and at most one record, or sends nothing. The
 * resolver class shares no state with the server and decides in its constructor whether writing is
 * allowed.
 */
#include "TestNameServer.h"

#include <QFile>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// An id, flags and four counts, two bytes each. The first question starts right behind them, which
// the name pointer in Record relies on.
constexpr int kHeader = 12;

// High byte first, as DNS wants it: 0x8180 goes out as 0x81, 0x80.
void AppendShort(QByteArray& packet, int value) {
    packet.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xff));
}

struct TQuestion {
    QByteArray bytes; // from its first label to its class; empty when the query is cut short
    QByteArray name;  // its labels joined by dots
    int type = 0;
};

// Walks the labels, each a length byte and its bytes, up to the zero byte of the root. A label
// that claims more bytes than are left carries `at` past the end, so the size check below returns
// an empty question.
TQuestion Question(const QByteArray& query) {
    qsizetype at = kHeader;
    QByteArrayList labels;
    while (at < query.size() && query[at] != 0) {
        const int length = static_cast<uint8_t>(query[at]);
        labels << query.mid(at + 1, length);
        at += 1 + length;
    }
    // For 4.0.0.127.in-addr.arpa the labels take 23 bytes, so `at` stops at 35 and the question
    // ends at 40.
    const qsizetype end = at + 1 + 4; // the root label, type and class
    if (end > query.size()) return {};
    const int type = static_cast<uint8_t>(query[at + 1]) << 8 | static_cast<uint8_t>(query[at + 2]);
    return {query.mid(kHeader, end - kHeader), labels.join('.'), type};
}

// The reverse of Question's walk: "peer.example" becomes 4, "peer", 7, "example", 0.
QByteArray Labels(const QByteArray& name) {
    QByteArray labels;
    for (const QByteArray& label : name.split('.'))
        labels.append(static_cast<char>(label.size())).append(label);
    return labels.append('\0');
}

constexpr int kTypeA = 1;
constexpr int kTypePtr = 12;

/// The header of an answer to `query` holding `question` and `answers` records, as a recursive
/// server gives it, or as "no such name".
QByteArray Header(const QByteArray& query, const QByteArray& question, bool found, int answers) {
    // The client matches an answer to its query by this id.
    QByteArray packet = query.left(2);
    AppendShort(packet, found ? 0x8180 : 0x8183);
    for (const int count : {1, answers, 0, 0})
        AppendShort(packet, count);
    return packet.append(question);
}

/// A record for the question's name (a pointer to it), of `type`, class IN, a minute to live.
QByteArray Record(int type, const QByteArray& data) {
    // The two top bits mark a pointer and the rest is the offset 12, where the question's name
    // begins.
    QByteArray record("\xc0\x0c", 2);
    // The time to live has 32 bits, hence the two fields 0 and 60.
    for (const int field : {type, 1, 0, 60, int(data.size())})
        AppendShort(record, field);
    return record.append(data);
}

QByteArray NameReply(const QByteArray& query, const QByteArray& question,
                     const TTestNameServer::TReply& reply) {
    const bool named = reply.kind == TTestNameServer::TReply::Kind::Name;
    const QByteArray packet = Header(query, question, named, named ? 1 : 0);
    return named ? packet + Record(kTypePtr, Labels(reply.name)) : packet;
}

QByteArray AddressReply(const QByteArray& query, const QByteArray& question, int host) {
    // The explicit length 3 keeps the zero bytes, at which a plain C string would end. Host 4
    // gives 127.0.0.4.
    return Header(query, question, true, 1) + Record(kTypeA, QByteArray("\x7f\x00\x00", 3) + char(host));
}

} // namespace

TTestNameServer::TTestNameServer(const QString& address, std::map<int, TReply> replies)
    : replies_(std::move(replies)) {
    TFileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    // After a failed bind no thread runs; callers learn of it from Listening().
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return;
    socket_ = std::move(socket);
    thread_ = std::thread([this] { Serve(); });
}

TTestNameServer::~TTestNameServer() {
    // Serve sees the flag within one poll timeout. The join has to come before the members go,
    // since the thread uses them.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void TTestNameServer::Serve() {
    while (!stop_) {
        pollfd wait{socket_.Get(), POLLIN, 0};
        // The 20 ms timeout brings the loop back to stop_ even when no query comes.
        if (::poll(&wait, 1, 20) != 1) continue;
        QByteArray query(512, '\0');
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(socket_.Get(), query.data(), query.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        // Also catches the -1 of a failed read.
        if (got < kHeader) continue;
        ++queries_;
        query.truncate(got);
        Answer(query, from);
    }
}

void TTestNameServer::Answer(const QByteArray& query, const sockaddr_in& from) {
    const TQuestion question = Question(query);
    if (question.bytes.isEmpty()) return;
    QByteArray packet;
    if (question.type == kTypeA) {
        const auto named = std::ranges::find_if(replies_, [&](const auto& row) {
            return row.second.kind == TReply::Kind::Name &&
                   row.second.name.compare(question.name, Qt::CaseInsensitive) == 0;
        });
        if (named != replies_.end() && named->second.forwardHost >= 0)
            packet = AddressReply(query, question.bytes,
                                  named->second.forwardHost != 0 ? named->second.forwardHost : named->first);
    } else if (const auto row = replies_.find(question.name.split('.').first().toInt());
               row != replies_.end()) {
        // A reverse name starts with N: 4.0.0.127.in-addr.arpa finds row 4. A first label that is
        // no number counts as 0.
        packet = NameReply(query, question.bytes, row->second);
    }
    // Sending nothing is how the silent server behaves: the client waits until its own deadline.
    if (packet.isEmpty()) return;
    ::sendto(socket_.Get(), packet.constData(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&from),
             sizeof from);
}

TPrivateResolver::TPrivateResolver()
    : nameServer_(qEnvironmentVariable("VANTREL_PRIVATE_NAMESERVER")),
      hosts_(qEnvironmentVariable("VANTREL_PRIVATE_HOSTS")) {
    // Only the very file that the mount shows as /etc/hosts is ever written.
    struct stat mounted = {};
    struct stat own = {};
    // Equal device and inode mean that both paths lead to one file. An unset variable or a failed
    // stat leaves this false.
    present_ = !nameServer_.isEmpty() && !hosts_.isEmpty() && ::stat("/etc/hosts", &mounted) == 0 &&
               ::stat(QFile::encodeName(hosts_).constData(), &own) == 0 && mounted.st_dev == own.st_dev &&
               mounted.st_ino == own.st_ino;
}

bool TPrivateResolver::WriteHosts(const QByteArrayList& lines) const {
    QFile hosts(hosts_);
    // present_ is tested first, because opening with Truncate already empties the file.
    if (!present_ || !hosts.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    const QByteArray text = (QByteArrayList{"127.0.0.1 localhost"} + lines).join('\n') + '\n';
    return hosts.write(text) == text.size();
}
