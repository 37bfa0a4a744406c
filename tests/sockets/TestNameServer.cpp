/*
 * Answers reverse DNS lookups over UDP from a table keyed by the number in the question's first
 * label. A thread waits for queries, cuts out the question and sends back either a PTR record or
 * "no such name"; a number without a row gets silence, so the asker runs into its own timeout. The
 * resolver class at the end is separate: it works out whether the hosts file named by the
 * environment is the one seen as /etc/hosts, and writes it only then.
 */
#include "TestNameServer.h"

#include <QFile>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdint>
#include <utility>

namespace {

constexpr int kHeader = 12;

// High byte first, the network's order: 0x8180 goes out as 81 80.
void AppendShort(QByteArray& packet, int value) {
    packet.append(static_cast<char>(value >> 8)).append(static_cast<char>(value & 0xff));
}

/// The question of `query`, from its first label to its class, and the first label's text; empty
/// when the query is cut short.
std::pair<QByteArray, QByteArray> Question(const QByteArray& query) {
    // For 5.0.0.127.in-addr.arpa the labels take 23 bytes, so `at` stops at 35, the question ends
    // at 40 and the first label is "5", the last part of 127.0.0.5.
    qsizetype at = kHeader;
    QByteArray first;
    while (at < query.size() && query[at] != 0) {
        const int length = static_cast<uint8_t>(query[at]);
        if (first.isEmpty()) first = query.mid(at + 1, length);
        at += 1 + length;
    }
    const qsizetype end = at + 1 + 4; // the root label, type and class
    // A length that points past the packet also leaves `at` beyond its end, so this one check
    // covers a cut anywhere in the question.
    if (end > query.size()) return {};
    return {query.mid(kHeader, end - kHeader), first};
}

// Puts a length byte before each label and a zero at the end: "a.example" becomes 1, a, 7,
// example, 0.
QByteArray Labels(const QByteArray& name) {
    QByteArray labels;
    for (const QByteArray& label : name.split('.'))
        labels.append(static_cast<char>(label.size())).append(label);
    return labels.append('\0');
}

QByteArray Reply(const QByteArray& query, const QByteArray& question, const TTestNameServer::TReply& reply) {
    const bool named = reply.kind == TTestNameServer::TReply::Kind::Name;
    // Its id, then the flags of a recursive answer or of "no such name".
    QByteArray packet = query.left(2);
    AppendShort(packet, named ? 0x8180 : 0x8183);
    // The counts of questions, answers, authority records and additional records.
    for (const int count : {1, named ? 1 : 0, 0, 0})
        AppendShort(packet, count);
    packet.append(question);
    if (!named) return packet;
    // The record names its owner by a pointer to offset 12, which holds only while the question
    // directly follows the header. The data is built first because its length goes out before it.
    const QByteArray data = Labels(reply.name);
    // The question's name, then PTR, IN, the time to live in two halves, and the data's length.
    packet.append("\xc0\x0c", 2);
    for (const int field : {12, 1, 0, 60, int(data.size())})
        AppendShort(packet, field);
    return packet.append(data);
}

} // namespace

TTestNameServer::TTestNameServer(const QString& address, std::map<int, TReply> replies)
    : replies_(std::move(replies)) {
    TFileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(53);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    // Port 53 may be taken or need privilege; then no thread starts and the destructor has nothing
    // to join.
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) return;
    // The socket must be in place before the thread starts, as Serve() uses it straight away.
    socket_ = std::move(socket);
    thread_ = std::thread([this] { Serve(); });
}

TTestNameServer::~TTestNameServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void TTestNameServer::Serve() {
    while (!stop_) {
        pollfd wait{socket_.Get(), POLLIN, 0};
        // The 20 ms limit lets the loop notice stop_ when no query comes, which keeps the
        // destructor's join short.
        if (::poll(&wait, 1, 20) != 1) continue;
        QByteArray query(512, '\0');
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got = ::recvfrom(socket_.Get(), query.data(), query.size(), 0,
                                       reinterpret_cast<sockaddr*>(&from), &length);
        if (got < kHeader) continue;
        // Counted before the table is consulted, so queries left without a reply count as well.
        ++queries_;
        query.truncate(got);
        Answer(query, from);
    }
}

void TTestNameServer::Answer(const QByteArray& query, const sockaddr_in& from) {
    const auto [question, first] = Question(query);
    // A first label that is not a number reads as 0 and matches only a row for 0.
    const auto row = replies_.find(first.toInt());
    if (question.isEmpty() || row == replies_.end()) return;
    const QByteArray packet = Reply(query, question, row->second);
    ::sendto(socket_.Get(), packet.constData(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&from),
             sizeof from);
}

TPrivateResolver::TPrivateResolver()
    : nameServer_(qEnvironmentVariable("VANTREL_PRIVATE_NAMESERVER")),
      hosts_(qEnvironmentVariable("VANTREL_PRIVATE_HOSTS")) {
    // Only the very file that the mount shows as /etc/hosts is ever written.
    struct stat mounted = {};
    struct stat own = {};
    // Equal device and inode numbers mean one file under two paths. An unset variable or a failed
    // stat leaves present_ false.
    present_ = !nameServer_.isEmpty() && !hosts_.isEmpty() && ::stat("/etc/hosts", &mounted) == 0 &&
               ::stat(QFile::encodeName(hosts_).constData(), &own) == 0 && mounted.st_dev == own.st_dev &&
               mounted.st_ino == own.st_ino;
}

bool TPrivateResolver::WriteHosts(const QByteArrayList& lines) const {
    QFile hosts(hosts_);
    // present_ is tested first because opening already empties the file. Truncating keeps the
    // inode, so the mount goes on showing this file.
    if (!present_ || !hosts.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // The whole file is replaced each time; an empty list leaves just the localhost line.
    const QByteArray text = (QByteArrayList{"127.0.0.1 localhost"} + lines).join('\n') + '\n';
    return hosts.write(text) == text.size();
}
