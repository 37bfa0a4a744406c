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

/// The package scripts/install-deps fetched; empty when it was not. The test never fetches it
/// itself: a package build has no network.
QString Package() {
    const QStringList cached =
        QDir(VANTREL_SAMPLE_CACHE).entryList({QString(kPackage) + "_*.deb"}, QDir::Files);
    return cached.isEmpty() ? QString() : QDir(VANTREL_SAMPLE_CACHE).filePath(cached.first());
}

} // namespace

QString ExtractDebianHelpSample(const QString& folder) {
    const QString package = Package();
    if (package.isEmpty() || !Run("dpkg-deb", {"-x", package, folder}, folder)) return {};
    return QDir(folder).filePath(kSample);
}
