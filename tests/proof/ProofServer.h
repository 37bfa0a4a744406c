#pragma once

#include "ModalAnswerer.h"
#include "PauseWatch.h"
#include "TestClient.h"
#include "fVantrelSrv.h"

#include <QString>
#include <QStringList>
#include <QTimer>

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
    /// A plan for one client of this server; by default one that reads everything within 30 s.
    ClientPlan Client(ClientPlan::Mode mode = ClientPlan::Mode::ReadAll,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    TForm1& Form() { return *form_; }
    int LogLines() const;
    QString LogLine(int index) const;
    /// When each line of the log was added.
    const std::vector<std::chrono::steady_clock::time_point>& LogTimes() const { return logTimes_; }
    /// How many pauses had begun when each line of the log was added.
    const std::vector<int>& LogPauses() const { return logPauses_; }
    /// The program's pauses, counted from the start.
    TPauseWatch& Pauses() { return pauses_; }

    /// While held, error boxes are recorded but left open, so that they nest as a user who does
    /// not answer them would let them; releasing closes every open one, innermost first, and
    /// answers the later ones as before.
    void HoldErrorBoxes(bool hold);
    /// The default error boxes open now.
    static int OpenErrorBoxes();

    /// The texts of the default error boxes shown so far, in order.
    QStringList ErrorBoxes() const;
    /// The object names of every other modal window shown so far, in order.
    QStringList OtherModals() const;

private:
    void Answer(QWidget* modal);

    TPauseWatch pauses_; // before the window, which pauses in its handlers
    std::unique_ptr<TForm1> form_;
    ModalAnswerer user_;
    bool holdBoxes_ = false;
    QTimer closeHeld_;
    int port_ = 0;
    QString file_;
    std::vector<std::chrono::steady_clock::time_point> logTimes_;
    std::vector<int> logPauses_;
};

/// Serves one client that reads everything: waits for its three log lines and checks that it got
/// the `size` bytes with `digest` and an orderly end (a failed check fails the running test).
ClientResult ServeOneReader(TProofServer& server, int64_t size, const QByteArray& digest);
/// The same with the client of `plan`.
ClientResult ServeOneReader(TProofServer& server, const ClientPlan& plan, int64_t size,
                            const QByteArray& digest);

/// One whole session, so that what the toolkit and the name lookup open once for good (the file
/// dialog's watchers, the resolver's files) is open before a baseline is taken: Start with `file`,
/// ServeOneReader, Stop, and a wait until its connection is gone and a moment more.
void WarmUp(TProofServer& server, const QString& file, int64_t size, const QByteArray& digest);

/// Whether the log, from line `first` on, is complete for a crowd of which `resets` clients reset
/// during their transfers: every client announced has its three lines, a reset one two, and only
/// the reset ones are still connections. A client that had left before its turn is never announced;
/// one that leaves during its pause is. `announced` gets the number of clients announced.
bool CrowdLogComplete(TProofServer& server, int first, int resets, int& announced);

/// How long the program may take to announce the k-th of clients that arrive together, and to hand
/// the last of k its copy: a pause and a load of `loadMs` for each, 50 ms more for each (its name
/// lookups, its dispatching and its send, on a machine busy with other tests), and 500 ms.
double ServingBoundMs(int k, double loadMs);

/// Whether `text` is the default error box of a connection the client reset (the transport's
/// error number, whether a send or the poller met the reset first).
bool IsResetBox(const QString& text);
