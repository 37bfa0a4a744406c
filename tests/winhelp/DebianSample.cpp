#include "DebianSample.h"

#include <QDir>
#include <QProcess>

namespace {

constexpr auto kPackage = "wx3.2-examples";
constexpr auto kSample = "usr/share/doc/wx3.2-examples/examples/samples/help/";

bool Run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

/// The package fetched before, or now into `folder`; empty when neither was possible.
QString Package(const QString& folder) {
    const QStringList cached =
        QDir(VANTREL_SAMPLE_CACHE).entryList({QString(kPackage) + "_*.deb"}, QDir::Files);
    if (!cached.isEmpty()) return QDir(VANTREL_SAMPLE_CACHE).filePath(cached.first());
    if (!Run("apt-get", {"download", "-q", kPackage}, folder)) return {};
    const QStringList fetched = QDir(folder).entryList({QString(kPackage) + "_*.deb"}, QDir::Files);
    return fetched.isEmpty() ? QString() : QDir(folder).filePath(fetched.first());
}

} // namespace

QString ExtractDebianHelpSample(const QString& folder) {
    const QString package = Package(folder);
    if (package.isEmpty() || !Run("dpkg-deb", {"-x", package, folder}, folder)) return {};
    return QDir(folder).filePath(kSample);
}
