#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

/// Opens a file with the application the desktop chooses for its type, in the background. It asks
/// the desktop first, with the tool xdg-open asks itself (xdg-mime: the file's type, then the
/// application for that type), and hands the file to xdg-open only when an application opens the
/// type, so that nothing shown is never taken for success. Started by the constructor; `failed` is
/// called at most once, through the handler guard, and not at all once the file is open.
/// Destroying the opener ends a query or an xdg-open still running (on a desktop without its own
/// opener, xdg-open waits for the application; the application itself carries on).
class TDesktopOpener : public QObject {
public:
    struct Failure {
        QString fileType; ///< the type the desktop gave the file; empty when it gave none
        QString reason;   ///< why nothing shows the file, as a clause
    };
    using FailedHandler = std::function<void(const Failure&)>;

    TDesktopOpener(const QString& file, FailedHandler failed);

    /// Whether the opener is done: the file handed over and xdg-open ended, or the failure reported.
    bool Finished() const { return finished_; }

private:
    using Next = std::function<void(const QString& output)>;
    void Run(const QString& program, const QStringList& arguments, Next next);
    void AskForApplication(const QString& fileType);
    void Open(const QString& application);
    void Fail(const QString& reason);

    QString file_;
    QString fileType_;
    FailedHandler failed_;
    bool finished_ = false;
};
