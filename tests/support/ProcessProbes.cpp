#include "ProcessProbes.h"

#include <QDir>
#include <QFile>

namespace {

const QString kDescriptorTable = QStringLiteral("/proc/self/fd");

QStringList DescriptorEntries() {
    return QDir(kDescriptorTable).entryList(QDir::Files | QDir::System);
}

} // namespace

int OpenDescriptorCount() {
    return static_cast<int>(DescriptorEntries().size());
}

QStringList OpenDescriptors() {
    QStringList descriptors;
    for (const QString& entry : DescriptorEntries())
        descriptors << entry + QStringLiteral(" -> ") + QFile::symLinkTarget(kDescriptorTable + u'/' + entry);
    return descriptors;
}

int64_t StatusBytes(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
