#include "SocketProbes.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <thread>

int ServerSideOf(int clientPort) {
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const int fd = entry.toInt();
        if (PortOf(fd, ::getpeername) == clientPort) return fd;
    }
    return -1;
}

int UnprivilegedPortStart() {
    QFile setting(QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
    return setting.open(QIODevice::ReadOnly) ? setting.readAll().trimmed().toInt() : 1024;
}

namespace {
/// The fields of each line of /proc/net/tcp whose local end is at `port`: the slot, the local and
/// remote ends, the state, "send queue:receive queue", and more.
QList<QList<QByteArray>> TcpTableAt(int port) {
    QList<QList<QByteArray>> lines;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return lines;
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[1].endsWith(local)) lines << fields;
    }
    return lines;
}
constexpr QByteArrayView kTimeWait = "06";
constexpr QByteArrayView kListen = "0A";
} // namespace

bool TimeWaitOn(int port) {
    for (const QList<QByteArray>& fields : TcpTableAt(port))
        if (fields[3] == kTimeWait) return true;
    return false;
}

int BacklogLength(int port) {
    // A listener's receive queue is the number of connections waiting for their accept.
    for (const QList<QByteArray>& fields : TcpTableAt(port))
        if (fields[3] == kListen) return fields[4].split(':').value(1).toInt(nullptr, 16);
    return -1;
}

int SendingConnections(int port) {
    int sending = 0;
    for (const QList<QByteArray>& fields : TcpTableAt(port))
        sending += fields[3] != kListen && fields[4].split(':').value(0).toInt(nullptr, 16) > 0;
    return sending;
}

bool BacklogReaches(int port, int length) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
    return lines.size() == 3 && lines[2].trimmed().startsWith("lo:");
}

QByteArray PatternBytes(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t state = 2463534242u;
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = static_cast<char>(state);
    }
    return bytes;
}
