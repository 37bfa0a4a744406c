#pragma once

#include "app/fVantrelSrv.h"
#include "tests/support/ModalAnswerer.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

/// The real main window, shown offscreen, started and stopped through its button the way a user
/// does it: the port dialog gets a free loopback port typed in and OK, the open-file dialog the test
/// file. Every other modal window that opens meanwhile (the error boxes) is recorded and closed with
/// its OK, so serving goes on behind it.
class TProofServer {
public:
    TProofServer();
    ~TProofServer();
    TProofServer(const TProofServer&) = delete;
    TProofServer& operator=(const TProofServer&) = delete;

    /// Presses Start and answers its dialogs with a free port and `file`; true when listening.
    bool Start(const QString& file);
    /// Presses Stop; true when no longer listening.
    bool Stop();

    int Port() const { return port_; }
    TForm1& Form() { return *form_; }
    int LogLines() const;
    QString LogLine(int index) const;
    /// When each line of the log was added.
    const std::vector<std::chrono::steady_clock::time_point>& LogTimes() const { return logTimes_; }

    /// The texts of the default error boxes shown so far, in order.
    QStringList ErrorBoxes() const;
    /// The object names of every other modal window shown so far, in order.
    QStringList OtherModals() const;

private:
    void Answer(QWidget* modal);

    std::unique_ptr<TForm1> form_;
    ModalAnswerer user_;
    int port_ = 0;
    QString file_;
    std::vector<std::chrono::steady_clock::time_point> logTimes_;
};
