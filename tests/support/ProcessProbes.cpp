/*
 * Answers each question by reading /proc/self anew: the descriptor functions share one directory
 * listing, so the count and the texts follow the same selection.
 */
#include "ProcessProbes.h"

#include "KernelFile.h"

#include <QDir>
#include <QFile>

namespace {

const QString kDescriptorTable = QStringLiteral("/proc/self/fd");

QStringList DescriptorEntries() {
    // QDir::System keeps descriptors of sockets, pipes and devices, which QDir::Files alone would
    // drop.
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
    const auto kibibytes =
        TKernelFile("/proc/self/status").Value(std::string_view(key.constData(), key.size()));
    // The value is in units of 1024 bytes: 2048 becomes 2097152.
    return kibibytes ? *kibibytes * 1024 : -1;
}
