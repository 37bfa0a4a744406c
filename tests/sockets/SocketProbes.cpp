#include "SocketProbes.h"

#include <QDir>
#include <QFile>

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

bool TimeWaitOn(int port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(local) && fields[3] == "06") return true;
    }
    return false;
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
