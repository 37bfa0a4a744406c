/*
 * Runs the halibut program as a child process and turns each way it can fail into text that a test
 * can compare with an empty string.
 */
#include "HalibutFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString CompileWithHalibut(const QString& source, const QString& target) {
    QDir().mkpath(QFileInfo(target).absolutePath());
    QProcess halibut;
    // Joins stderr to stdout, so that readAll() below returns error messages from either.
    halibut.setProcessChannelMode(QProcess::MergedChannels);
    halibut.start(QStringLiteral("halibut"), {QStringLiteral("--winhelp=") + target, source});
    if (!halibut.waitForFinished(30000))
        return QStringLiteral("halibut did not run: ") + halibut.errorString();
    if (halibut.exitStatus() != QProcess::NormalExit || halibut.exitCode() != 0)
        return QStringLiteral("halibut failed: ") + QString::fromLocal8Bit(halibut.readAll());
    return {};
}
