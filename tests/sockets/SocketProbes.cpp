/*
 * Looks at sockets through the kernel's own records: descriptors from /proc/self/fd are matched by
 * port and then queried, and tables under /proc are read as text. Test clients may live in the
 * same process as the server, so asking for the local or the remote name decides which end is
 * found. Nothing is cached, so each look shows that moment, and BacklogReaches repeats one until
 * its deadline. The pattern generator stands apart and touches no socket.
 */
#include "SocketProbes.h"

#include <QDir>
#include <QFile>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {
/// This process's sockets whose end that `name` gives is at `port`: with ::getsockname, its listener
/// there and the connections that listener accepted; with ::getpeername, its ends of connections
/// from that port.
std::vector<int> SocketsWith(int (*name)(int, sockaddr*, socklen_t*), int port) {
    std::vector<int> sockets;
    // QDir counts sockets as system entries, so the Files filter alone would leave them out.
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
        if (PortOf(entry.toInt(), name) == port) sockets.push_back(entry.toInt());
    return sockets;
}

bool IsListener(int fd) {
    int listening = 0;
    socklen_t length = sizeof listening;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening;
}
} // namespace

int ServerSideOf(int clientPort) {
    const std::vector<int> sockets = SocketsWith(::getpeername, clientPort);
    return sockets.empty() ? -1 : sockets.front();
}

int UnprivilegedPortStart() {
    QFile setting(QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
    return setting.open(QIODevice::ReadOnly) ? setting.readAll().trimmed().toInt() : 1024;
}

bool TimeWaitOn(int port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    // The table writes ports as four upper-case hex digits: 8080 becomes ":1F90". The colon ties
    // the match to the start of the port.
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        // Field 1 is the local address and field 3 the state, 06 for TIME_WAIT; the size check
        // passes over the empty piece after the last newline.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(local) && fields[3] == "06") return true;
    }
    return false;
}

int BacklogLength(int port) {
    // Accepted connections share the listener's local port, so the matches have to be told apart
    // by IsListener().
    for (const int fd : SocketsWith(::getsockname, port)) {
        tcp_info info{};
        socklen_t length = sizeof info;
        // A listener's unacknowledged count is the number of connections waiting for their accept.
        if (IsListener(fd) && ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0)
            return static_cast<int>(info.tcpi_unacked);
    }
    return -1;
}

int SendingConnections(int port) {
    int sending = 0;
    for (const int fd : SocketsWith(::getsockname, port)) {
        int queued = 0;
        // SIOCOUTQ counts bytes not yet acknowledged, whether sent or not; a connection adds 1
        // however many it holds.
        sending += !IsListener(fd) && ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0;
    }
    return sending;
}

bool BacklogReaches(int port, int length) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A missing listener gives -1, which is below a length of 0 too, so this also waits for one to
    // appear.
    while (BacklogLength(port) < length) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool OnlyLoopback() {
    // /proc/net belongs to the reader's network namespace (/sys/class/net to the one sysfs was mounted in).
    QFile devices(QStringLiteral("/proc/net/dev"));
    if (!devices.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> lines = devices.readAll().trimmed().split('\n');
    // Two heading lines come before the interfaces, so three lines ending in lo mean that it is
    // the only one.
    return lines.size() == 3 && lines[2].trimmed().startsWith("lo:");
}

QByteArray PatternBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed start makes the bytes repeatable, and a shorter pattern is the beginning of a
    // longer one. It must not be 0, which the shifts and xors would keep at 0 for ever.
    uint32_t state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(state);
    }
    return bytes;
}
