#include "DesktopOpener.h"

#include "ChildLimits.h"
#include "Guard.h"

namespace {

QString ExitText(const QString& program, const QProcess& process) {
    if (process.exitStatus() == QProcess::CrashExit) return QStringLiteral("%1 crashed").arg(program);
    return QStringLiteral("%1 ended with exit status %2").arg(program).arg(process.exitCode());
}

} // namespace

TDesktopOpener::TDesktopOpener(const QString& file, FailedHandler failed)
    : file_(file), failed_(std::move(failed)) {
    Run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), file_},
        [this](const QString& output) {
            AskForApplication(output.section(QLatin1Char(';'), 0, 0).trimmed());
        });
}

// One step at a time, each a child process of its own: `next` gets what it printed once it ended
// well. A program that is missing, crashes or fails ends the opening with the reason.
void TDesktopOpener::Run(const QString& program, const QStringList& arguments, Next next) {
    auto* process = new QProcess(this);
    process->setStandardInputFile(QProcess::nullDevice());
    UseChildLimits(*process);
    // Whatever the opened application writes goes where the program's own output goes, never into a
    // pipe nobody reads.
    process->setProcessChannelMode(next ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
    connect(process, &QProcess::errorOccurred, this, [this, process, program](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Guarded([&] {
                Fail(QStringLiteral("%1 could not be run (%2)").arg(program, process->errorString()));
            });
    });
    connect(process, &QProcess::finished, this, [this, process, program, next = std::move(next)] {
        Guarded([&] {
            if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
                return Fail(ExitText(program, *process));
            if (!next) {
                finished_ = true;
                return;
            }
            next(QString::fromLocal8Bit(process->readAllStandardOutput()));
        });
    });
    process->start(program, arguments);
}

void TDesktopOpener::AskForApplication(const QString& fileType) {
    if (fileType.isEmpty()) return Fail(QStringLiteral("the desktop gives the file no type"));
    fileType_ = fileType;
    Run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), fileType_},
        [this](const QString& output) { Open(output.trimmed()); });
}

void TDesktopOpener::Open(const QString& application) {
    if (application.isEmpty()) return Fail(QStringLiteral("no application opens %1").arg(fileType_));
    Run(QStringLiteral("xdg-open"), {file_}, nullptr);
}

void TDesktopOpener::Fail(const QString& reason) {
    if (finished_) return;
    finished_ = true;
    failed_({fileType_, reason});
}
