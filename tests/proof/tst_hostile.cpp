// Hostile clients beside well-behaved ones, against the real main window: a connection loop while
// the test file is unreadable, clients arriving faster than they are served, held resets in a small
// descriptor table, slow talking readers, Stop while clients queue, a file name with markup, floods
// of clients that leave before their turn, readers that stop reading, resets that must give their
// descriptors back in a small table, floods of failing connections that a user meets with Stop, and a
// table too small to serve.
// Each case checks that the program lives on and serves, that the well-behaved clients get the
// exact file, and that after Stop its descriptors and heap are back at their baseline; the strain
// reached (nesting, boxes, stack, free descriptors) is printed as FIGURE lines.
#include "Application.h"
#include "Crowd.h"
#include "DescriptorLimit.h"
#include "Figures.h"
#include "LoweredLimit.h"
#include "ProgressWatch.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "ReverseLookup.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "StackBudget.h"
#include "TestNameServer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <map>
#include <thread>

namespace {

using Mode = ClientPlan::Mode;
using Clock = TCrowd::Clock;
using namespace std::chrono_literals;

enum class Hostile {
    ConnectLoop,
    FastArrivals,
    ResetsInSmallTable,
    SlowTalkers,
    StopWhileQueued,
    MarkupName,
    CloseFlood,
    ResetFlood,
    StalledReaders,
    StalledAtTheRealLimit,
    ResetsGiveBack,
    SilentNameServer,
    UnreadableFlood,
    ResetsThenStop,
    TooSmallTable
};

/// What the program goes through, sampled every few milliseconds on the GUI thread from inside
/// whichever loop runs there, the innermost box's or pump's included.
class TStrainWatch {
public:
    TStrainWatch() {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Sample(); });
        timer_.start();
    }

    int Deepest() const { return deepest_; }
    int MostBoxes() const { return mostBoxes_; }
    int FewestFree() const { return fewestFree_; }
    int64_t PeakStack() const { return stackAt_.empty() ? 0 : stackAt_.rbegin()->second; }
    /// The stack that one more level takes, from the shallowest to the deepest level seen.
    double StackPerLevel() const {
        if (stackAt_.size() < 2) return 0;
        const auto& [low, lowStack] = *stackAt_.begin();
        const auto& [high, highStack] = *stackAt_.rbegin();
        return double(highStack - lowStack) / (high - low);
    }

private:
    void Sample() {
        const int level = Application->NestingLevel();
        deepest_ = std::max(deepest_, level);
        mostBoxes_ = std::max(mostBoxes_, TProofServer::OpenErrorBoxes());
        fewestFree_ = std::min(fewestFree_, FreeDescriptors());
        int64_t& stack = stackAt_[level];
        stack = std::max(stack, StackInUseHere());
    }

    QTimer timer_;
    int deepest_ = 0;
    int mostBoxes_ = 0;
    int fewestFree_ = 1 << 30;
    std::map<int, int64_t> stackAt_; // the most stack seen at each level
};

/// How a client of TConnectLoop leaves once connected.
enum class Leave {
    AtOnce,           // closes at once
    WithReset,        // resets at once
    WhenServerCloses, // waits for the server's close (or 100 ms), so that its turn comes first
};

/// A client that connects and leaves again in a loop, as fast as it can, on a thread of its own,
/// until it has tried `most` times or `longest` has passed. Each attempt gives up after 100 ms.
class TConnectLoop {
public:
    TConnectLoop(int port, int most, std::chrono::milliseconds longest, Leave leave)
        : thread_([=, this] { Run(port, most, longest, leave); }) {}
    ~TConnectLoop() { thread_.join(); }
    bool Finished() const { return finished_; }
    /// Blocks until the loop has ended.
    void WaitFinished() const { finished_.wait(false); }
    int Tried() const { return tried_; }
    int Connected() const { return connected_; }

private:
    void Run(int port, int most, std::chrono::milliseconds longest, Leave leave) {
        const auto end = Clock::now() + longest;
        for (; tried_ < most && Clock::now() < end; ++tried_) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in server{};
            server.sin_family = AF_INET;
            server.sin_port = htons(static_cast<uint16_t>(port));
            server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
            pollfd done{fd, POLLOUT, 0};
            int error = 1;
            socklen_t length = sizeof error;
            if (::poll(&done, 1, 100) == 1) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error == 0) ++connected_;
            Leaving(fd, leave);
            ::close(fd);
        }
        finished_ = true;
        finished_.notify_all();
    }

    static void Leaving(int fd, Leave leave) {
        const linger abortive{1, 0};
        pollfd closed{fd, POLLIN, 0};
        if (leave == Leave::WithReset) ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        if (leave == Leave::WhenServerCloses) ::poll(&closed, 1, 100);
    }

    std::atomic<int> tried_{0};
    std::atomic<int> connected_{0};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

/// The digest of the first `size` bytes of the file at `path`.
QByteArray PrefixDigest(const QString& path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.read(size), QCryptographicHash::Sha256)
               : QByteArray();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Runs `action` from whichever loop runs on the GUI thread next once `due` holds.
void WhenDue(QObject* context, std::function<bool()> due, std::function<void()> action) {
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (!due()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(5);
}

/// A user who has let the boxes be (they are held) until `when`, then closes what is on screen,
/// answers each box that comes later, and presses Stop a quarter of a second after the last box
/// went. The click comes from outside the GUI thread, as the window system's do, and is handled
/// whenever that thread next takes input; if a box has come up meanwhile and blocks the window, the
/// click is made again.
class TUserAtStop {
public:
    TUserAtStop(TProofServer& server, std::function<bool()> when) : server_(server) {
        WhenDue(&context_, std::move(when), [this] {
            server_.HoldErrorBoxes(false);
            WhenDue(
                &context_, [] { return TProofServer::OpenErrorBoxes() == 0; },
                [this] {
                    shownBeforePress_ = server_.ErrorBoxes();
                    presser_ = std::thread([this] { PressLater(); });
                });
        });
    }
    ~TUserAtStop() {
        if (presser_.joinable()) presser_.join();
    }

    bool Stopped() const { return stopped_ != Clock::time_point{}; }
    double MillisecondsToStop() const { return MillisecondsBetween(pressed_, stopped_); }
    /// When the click that stopped the listener began: what ended after it, Stop may have ended.
    Clock::time_point Clicked() const { return clicked_; }
    /// The boxes that came again, a text shown before the user closed everything and pressed,
    /// before the press stopped the listener.
    QStringList ShownAgainBeforeStop() const {
        QStringList again;
        for (const QString& text : shownUntilStop_.mid(shownBeforePress_.size()))
            if (shownBeforePress_.contains(text)) again << text;
        return again;
    }

private:
    void PressLater() {
        std::this_thread::sleep_for(250ms);
        pressed_ = Clock::now();
        QMetaObject::invokeMethod(
            &context_, [this] { Press(); }, Qt::QueuedConnection);
    }
    void Press() {
        if (QApplication::activeModalWidget()) return QTimer::singleShot(5, &context_, [this] { Press(); });
        clicked_ = Clock::now();
        server_.Form().btnOperate->click();
        stopped_ = Clock::now();
        shownUntilStop_ = server_.ErrorBoxes();
    }

    TProofServer& server_;
    QObject context_;
    std::thread presser_;
    Clock::time_point pressed_{};
    Clock::time_point clicked_{};
    Clock::time_point stopped_{};
    QStringList shownBeforePress_;
    QStringList shownUntilStop_;
};

/// The box of a listener that waits for the descriptor reserve.
QString TooManyOpenFilesBox() {
    return QStringLiteral("Windows socket error: Too many open files (%1), on API 'accept'").arg(EMFILE);
}

/// How many different texts `texts` holds.
int DistinctCount(const QStringList& texts) {
    return static_cast<int>(QSet<QString>(texts.begin(), texts.end()).size());
}

/// The floods of the script tests, each in a process of its own so that the program runs alone:
/// "close" connects in a loop for `seconds`, each client staying until the program closes it (one
/// that has gone before its turn costs nothing and shows nothing); "reset" starts `kResetFlood` clients at
/// once that reset after the first byte, and waits for them. Clients that arrive together nest, so
/// that their first bytes, and their resets, come together once the last one's pause has passed.
constexpr int kResetFlood = 16;
int RunFlood(int port, int seconds, std::string_view kind) {
    if (kind == "close") {
        const TConnectLoop loop(port, std::numeric_limits<int>::max(), std::chrono::seconds(seconds),
                                Leave::WhenServerCloses);
        return 0;
    }
    ClientPlan plan;
    plan.mode = Mode::ResetAfter;
    plan.port = static_cast<quint16>(port);
    plan.bytes = 1;
    plan.timeout = std::chrono::seconds(seconds);
    TCrowd(std::vector<ClientPlan>(kResetFlood, plan)).Results();
    return 0;
}

/// The crowd of the small-table case, run in a child process so that its sockets do not count in
/// the program's table: `good` readers and `resets` clients that reset after `resetAfter` bytes.
/// Prints one line per client: "ok", or what was wrong.
int RunCrowd(int port, int good, int resets, int64_t resetAfter, const QString& file) {
    const QByteArray digest = FileDigest(file);
    const int64_t size = QFileInfo(file).size();
    std::vector<ClientPlan> plans;
    for (int client = 0; client < good + resets; ++client) {
        ClientPlan plan;
        plan.port = static_cast<quint16>(port);
        // Interleaved while both kinds last, the rest of the larger kind at the end.
        const bool reset = client >= 2 * good || (client % 2 == 1 && client / 2 < resets);
        plan.mode = reset ? Mode::ResetAfter : Mode::ReadAll;
        plan.bytes = resetAfter;
        plan.timeout = std::chrono::seconds(6 * (good + resets) + 60); // served one at a time
        plans.push_back(plan);
    }
    TCrowd crowd(plans);
    const std::vector<ClientResult> results = crowd.Results();
    for (std::size_t client = 0; client < plans.size(); ++client) {
        QString why;
        if (plans[client].mode == Mode::ResetAfter)
            why = results[client].received == resetAfter
                      ? QString()
                      : QStringLiteral("reset client got %1").arg(results[client].received);
        else
            ReceivedExactly(results[client], size, digest, &why);
        std::printf("%s %s\n", plans[client].mode == Mode::ResetAfter ? "reset" : "good",
                    why.isEmpty() ? "ok" : qPrintable(why));
    }
    return 0;
}

} // namespace

class ProofHostile : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    struct TCase {
        QString file;
        QByteArray digest;
        int64_t size = 0;
    };
    TCase MakeFile(const QString& name, int64_t size) {
        TCase made;
        made.file = WritePatternFile(scratch_.filePath(name), size);
        made.digest = FileDigest(made.file);
        made.size = size;
        return made;
    }

    // While the file is gone every connection fails: the first one's box stays open until the loop
    // ends, and every failure behind it is let go at once without a box of its own. The clients
    // stay until the program closes them, so that none has left before its turn.
    void ConnectLoop(TProofServer& server, const TCase& made, const TStrainWatch& watch, QByteArray tag) {
        const QString away = made.file + QStringLiteral(".away");
        QVERIFY(QFile::rename(made.file, away));
        server.HoldErrorBoxes(true);
        const TConnectLoop loop(server.Port(), 20000, 20s, Leave::WhenServerCloses);
        std::unique_ptr<TCrowd> last;
        // The boxes stay open until the loop ends; one more client then shows when the backlog
        // in front of it has been let go.
        WhenDue(
            &server.Form(), [&] { return loop.Finished(); },
            [&] {
                last = std::make_unique<TCrowd>(std::vector<ClientPlan>{server.Client(Mode::ReadAll, 120s)});
                server.HoldErrorBoxes(false);
            });
        QTRY_VERIFY_WITH_TIMEOUT(last && last->Finished(), 150000);
        QTRY_COMPARE(TProofServer::OpenErrorBoxes(), 0);
        QVERIFY(QFile::rename(away, made.file));
        Figure(tag + ".connections_tried", loop.Tried(), "connections");
        Figure(tag + ".connections_made", loop.Connected(), "connections");
        Figure(tag + ".error_boxes", server.ErrorBoxes().size(), "boxes");
        QCOMPARE(last->Results().front().received, 0);
        QCOMPARE(watch.MostBoxes(), 1);
    }

    // Clients keep arriving faster than one a second: each nests inside the one before it, up to
    // the bound, and each gets the whole file.
    void FastArrivals(TProofServer& server, const TCase& made) {
        constexpr int kClients = 80;
        const ClientPlan plan = server.Client(Mode::ReadAll, 300s);
        // Started from a thread of their own: the GUI thread spends the run nested in handlers.
        std::vector<std::unique_ptr<TestClient>> clients(kClients);
        std::atomic<int> started{0};
        std::thread arrivals([&] {
            for (auto& client : clients) {
                client = std::make_unique<TestClient>(plan);
                started.fetch_add(1);
                std::this_thread::sleep_for(500ms);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            started == kClients &&
                std::ranges::all_of(clients, [](const auto& client) { return client->Finished(); }),
            300000);
        arrivals.join();
        for (const auto& client : clients) {
            CheckExact(client->Wait(), made.size, made.digest);
            if (QTest::currentTestFailed()) return;
        }
    }

    // The table holds 64 descriptors (or a few more), which the resets would fill: each keeps its
    // place until Stop, but gives its descriptor and its copy back when its reset is seen, so that
    // every good client beside them finds room.
    void ResetsInSmallTable(TProofServer& server, const TCase& made, int good, int resets, QByteArray tag) {
        const QStringList listening = ProgramDescriptors();
        // Its report goes to a file, so that no pipe of it takes room in the table.
        const QString report = scratch_.filePath(QStringLiteral("crowd.txt"));
        QProcess crowd;
        crowd.setStandardInputFile(QProcess::nullDevice());
        crowd.setStandardOutputFile(report);
        crowd.setStandardErrorFile(QProcess::nullDevice());
        crowd.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("crowd"), QString::number(server.Port()), QString::number(good),
                     QString::number(resets), QString::number(16 << 10), made.file});
        QVERIFY(crowd.waitForStarted());
        // 64, unless the test's own descriptors leave no room there for the reserve and a few
        // being served.
        const int small = std::max(64, OpenDescriptorCount() + kDescriptorReserve + 8);
        const TLoweredLimit lowered(RLIMIT_NOFILE, static_cast<rlim_t>(small));
        Figure(tag + ".descriptors_open_at_start", OpenDescriptorCount(), "fds");
        Figure(tag + ".descriptor_limit", small, "fds");
        QTRY_VERIFY_WITH_TIMEOUT(crowd.state() == QProcess::NotRunning, 1000 * (6 * (good + resets) + 90));
        const QStringList lines = QString::fromLocal8Bit(ReadAll(report)).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), good + resets);
        for (const QString& line : lines)
            QVERIFY2(line.endsWith(QStringLiteral(" ok")), qPrintable(line));
        QTRY_VERIFY_WITH_TIMEOUT(!server.ErrorBoxes().isEmpty(), 30000);
        QVERIFY(server.ErrorBoxes().size() <= resets); // one box of a text at a time
        // The resets, and once the reserve is short the wait it causes, told once.
        const QString reserve = TooManyOpenFilesBox();
        for (const QString& box : server.ErrorBoxes())
            QVERIFY2(IsResetBox(box) || box == reserve, qPrintable(box));
        QVERIFY(server.ErrorBoxes().count(reserve) <= 1);
        QCOMPARE(server.Form().ServerSocket1->ActiveConnections(), resets);
        // None of them holds a descriptor.
        QTRY_VERIFY2_WITH_TIMEOUT(ProgramDescriptors() == listening, qPrintable(DescriptorChange(listening)),
                                  30000);
        ServeOneReader(server, made.size, made.digest); // with the resets still in their places
    }

    // A reader that talks and reads nothing for 35 s, within the stall limit though its talk is no
    // progress, and one that trickles a byte every 0.2 s while reading slowly: both take every byte.
    void SlowTalkers(TProofServer& server, const TCase& made) {
        ClientPlan silent = server.Client(Mode::Talker, 180s);
        silent.bytes = 64 << 10;
        silent.talkEvery = 2ms;
        silent.silence = 35s;
        ClientPlan trickle = server.Client(Mode::Talker, 180s);
        trickle.bytes = 1;
        trickle.talkEvery = 200ms;
        trickle.bytesPerSecond = 47 * 1000;
        TCrowd crowd({silent, trickle, server.Client()});
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished(), 180000);
        CheckExact(crowd.Results(), made.size, made.digest);
    }

    // Thirty clients queue and Stop is pressed during the first one's pause, with the other 29 in
    // the backlog: the click lands at its first pump, before any other client is accepted, and
    // nobody gets a byte.
    void StopWhileQueued(TProofServer& server, QByteArray tag) {
        std::vector<ClientPlan> plans(30, server.Client(Mode::ReadAll, 15s));
        Clock::time_point stoppedAt{};
        const int linesBefore = server.LogLines();
        const int pausesBefore = server.Pauses().Pauses();
        server.Pauses().AtNextPause([&] {
            QVERIFY(BacklogReaches(server.Port(), int(plans.size()) - 1));
            QMetaObject::invokeMethod(
                &server.Form(),
                [&] {
                    server.Form().btnOperate->click();
                    stoppedAt = Clock::now();
                },
                Qt::QueuedConnection);
        });
        TCrowd crowd(plans);
        QTRY_VERIFY_WITH_TIMEOUT(!server.Form().ServerSocket1->Active(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished(), 20000);
        const std::vector<ClientResult> results = crowd.Results();
        Figure(tag + ".listener_closed_after", MillisecondsBetween(crowd.Started(), stoppedAt), "ms");
        QCOMPARE(server.Pauses().Pauses(), pausesBefore + 1);
        for (const ClientResult& result : results)
            QCOMPARE(result.received, 0);
        QCOMPARE(server.LogLines(), linesBefore + 2); // the first one's connection and write lines
    }

    // The name of the test file reaches the box verbatim, markup and all.
    void MarkupName(TProofServer& server, const TCase& made) {
        const QString away = made.file + QStringLiteral(".away");
        QVERIFY(QFile::rename(made.file, away));
        server.HoldErrorBoxes(true);
        QString shown;
        WhenDue(
            &server.Form(), [] { return TProofServer::OpenErrorBoxes() > 0; },
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                if (label && label->textFormat() == Qt::PlainText) shown = label->text();
                server.HoldErrorBoxes(false);
            });
        TCrowd crowd({server.Client()});
        QTRY_COMPARE(shown, QStringLiteral("Cannot open file %1.").arg(made.file));
        QTRY_COMPARE(TProofServer::OpenErrorBoxes(), 0);
        QVERIFY(QFile::rename(away, made.file));
    }

    // A 3 s flood of clients that connect and leave at once fills the backlog with connections
    // whose clients are gone before their turn: each is let go at once, so that a good client
    // that arrives as the flood ends is served within its own timeout, not after a pause for each
    // of thousands.
    void GoneFlood(TProofServer& server, const TCase& made, bool reset, QByteArray tag) {
        const int linesBefore = server.LogLines();
        const int pausesBefore = server.Pauses().Pauses();
        const TConnectLoop flood(server.Port(), 20000, 3s, reset ? Leave::WithReset : Leave::AtOnce);
        Clock::time_point floodEnd{};
        std::unique_ptr<TestClient> good;
        std::thread after([&] {
            flood.WaitFinished();
            floodEnd = Clock::now();
            good = std::make_unique<TestClient>(server.Client());
        });
        QTRY_VERIFY_WITH_TIMEOUT(flood.Finished(), 60000);
        after.join();
        QTRY_VERIFY_WITH_TIMEOUT(good->Finished(), 60000);
        const ClientResult& result = good->Wait();
        CheckExact(result, made.size, made.digest);
        const double servedAfter = MillisecondsBetween(floodEnd, result.endAt);
        Figure(tag + ".connections_made", flood.Connected(), "connections");
        Figure(tag + ".served_after_flood", servedAfter, "ms");
        Figure(tag + ".lines_for_flood", server.LogLines() - linesBefore - 3, "lines");
        Figure(tag + ".pauses_for_flood", server.Pauses().Pauses() - pausesBefore - 1, "pauses");
        Figure(tag + ".error_boxes", server.ErrorBoxes().size(), "boxes");
        QVERIFY2(flood.Connected() >= 4000, "the flood was too thin to fill the backlog");
    }

    // Readers that connect and read nothing (or not for far longer than the stall limit) while a
    // good one is served beside them: each is let go `limit` after it took its last byte, and no
    // sooner, with its disconnect line and a reset, and nothing of it is held: no descriptor
    // lingers, no copy stays. The limit in force is the caller's to set, or the program's own.
    void StalledReaders(TProofServer& server, const TCase& made, int readers, std::chrono::seconds limit,
                        QByteArray tag) {
        const TMark listening;
        // Served one after another, a pause each; they read only long after the limit.
        const auto silence = std::chrono::seconds(readers + 2) + limit + 10s;
        ClientPlan stalled = server.Client(Mode::Talker, silence + 30s);
        stalled.talkEvery = silence;
        stalled.silence = silence;
        std::vector<ClientPlan> plans(readers, stalled);
        plans.insert(plans.begin() + readers / 2, server.Client(Mode::ReadAll, silence));
        const int linesBefore = server.LogLines();
        TCrowd crowd(plans);
        QTRY_COMPARE_WITH_TIMEOUT(server.LogLines(), linesBefore + 3 * (readers + 1),
                                  1000 * static_cast<int>((silence + 10s).count()));
        // Every write line comes before the first hand-over: the clients nest, each inside the
        // pump of the one before it, and hand over as the nesting unwinds.
        const auto lastHandOver = server.LogTimes()[linesBefore + 2 * (readers + 1) - 1];
        QTRY_COMPARE(server.Form().ServerSocket1->ActiveConnections(), 0);
        Figure(tag + ".stall_limit", TProgressWatch::StallLimit().count(), "ms");
        Figure(tag + ".released_after_last_hand_over", MillisecondsBetween(lastHandOver, Clock::now()), "ms");
        QVERIFY2(BackAt(listening, 30000), qPrintable(ChangeSince(listening)));
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished(), 1000 * static_cast<int>((silence + 40s).count()));
        const std::vector<ClientResult> results = crowd.Results();
        for (std::size_t client = 0; client < results.size(); ++client) {
            if (client == static_cast<std::size_t>(readers / 2)) {
                CheckExact(results[client], made.size, made.digest);
                continue;
            }
            // Reset by the program while it still read nothing, the limit after its hand-over at the
            // soonest (the hand-over comes after the connect).
            const ClientResult& result = results[client];
            QVERIFY2(result.reset && result.received < made.size &&
                         result.endAt - result.connectedAt >= limit &&
                         result.endAt - result.connectedAt < silence,
                     qPrintable(QStringLiteral("stalled reader %1: %2 bytes, %3, after %4 ms")
                                    .arg(client)
                                    .arg(result.received)
                                    .arg(result.reset ? "reset" : "not reset")
                                    .arg(MillisecondsBetween(result.connectedAt, result.endAt))));
        }
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }

    // The user looked away while a flood of failing connections ran, then closes what is on screen
    // and presses Stop: the listener closes before a box already seen comes back after its quiet
    // time, so that the user is never caught in a round of the same boxes.
    void CheckStopReached(TProofServer& server, const TUserAtStop& user, const QByteArray& tag) {
        QTRY_VERIFY_WITH_TIMEOUT(user.Stopped(), 30000);
        QVERIFY(!server.Form().ServerSocket1->Active());
        Figure(tag + ".time_to_stop", user.MillisecondsToStop(), "ms");
        QCOMPARE(user.ShownAgainBeforeStop(), QStringList());
    }

    // A connect/close flood while the file is unreadable: one "Cannot open file" box, whatever the
    // number of connections that fail behind it, and Stop within reach once it is closed.
    void UnreadableFlood(TProofServer& server, const TCase& made, QByteArray tag) {
        const QString away = made.file + QStringLiteral(".away");
        QVERIFY(QFile::rename(made.file, away));
        server.HoldErrorBoxes(true);
        const TConnectLoop loop(server.Port(), 20000, 3s, Leave::WhenServerCloses);
        const auto started = Clock::now();
        const TUserAtStop user(
            server, [&] { return Clock::now() - started > 1500ms && TProofServer::OpenErrorBoxes() > 0; });
        CheckStopReached(server, user, tag);
        QTRY_VERIFY_WITH_TIMEOUT(loop.Finished(), 30000);
        Figure(tag + ".connections_tried", loop.Tried(), "connections");
        QVERIFY(QFile::rename(away, made.file));
        QCOMPARE(DistinctCount(server.ErrorBoxes()), 1);
    }

    // Clients that reset after the first byte, all at once with good ones among them: one box of
    // each text however many reset, Stop within reach once they are closed, and each good client
    // got the exact file or, queued at Stop, nothing.
    void ResetsThenStop(TProofServer& server, const TCase& made, QByteArray tag) {
        std::vector<ClientPlan> plans;
        for (int client = 0; client < kResetFlood; ++client) {
            plans.push_back(server.Client(client % 4 == 3 ? Mode::ReadAll : Mode::ResetAfter, 120s));
            plans.back().bytes = 1;
        }
        server.HoldErrorBoxes(true);
        TCrowd crowd(plans);
        const TUserAtStop user(server, [&] {
            return Clock::now() - crowd.Started() > 5s && TProofServer::OpenErrorBoxes() > 0;
        });
        CheckStopReached(server, user, tag);
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished(), 150000);
        const std::vector<ClientResult> results = crowd.Results();
        for (std::size_t client = 0; client < plans.size(); ++client) {
            const ClientResult& result = results[client];
            if (plans[client].mode != Mode::ReadAll || result.received == 0) continue;
            // Stop closes a transfer still under way: what came before is the file's beginning.
            if (result.endAt < user.Clicked())
                CheckExact(result, made.size, made.digest);
            else
                QVERIFY(result.sha256 == PrefixDigest(made.file, result.received));
        }
        for (const QString& box : server.ErrorBoxes())
            QVERIFY2(IsResetBox(box) || box.endsWith(QStringLiteral("on API 'getpeername'")),
                     qPrintable(box));
        Figure(tag + ".error_boxes", server.ErrorBoxes().size(), "boxes");
    }

    // Fewer descriptors free than the reserve: clients wait, and each Start tells the user once, as
    // a failed accept; when the table has room again the waiting clients are served.
    void TooSmallTable(TProofServer& server, const TCase& made) {
        const QString told = TooManyOpenFilesBox();
        const auto lowered = [] {
            return std::make_unique<TLoweredLimit>(
                RLIMIT_NOFILE, static_cast<rlim_t>(OpenDescriptorCount() + kDescriptorReserve / 2));
        };
        auto limit = lowered();
        TCrowd dropped({server.Client(), server.Client()});
        QTRY_COMPARE(server.ErrorBoxes(), QStringList{told});
        limit.reset(); // the dialogs of Start take descriptors of their own
        QVERIFY(server.Stop());
        QVERIFY(server.Start(made.file));
        limit = lowered();
        TCrowd waiting({server.Client(), server.Client()});
        // Told again for this Start once the first box's quiet time is over, and only once however
        // often the listener looks meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(server.ErrorBoxes(), (QStringList{told, told}), 30000);
        limit.reset();
        QTRY_VERIFY_WITH_TIMEOUT(waiting.Finished(), 20000);
        CheckExact(waiting.Results(), made.size, made.digest);
        for (const ClientResult& result : dropped.Results())
            QCOMPARE(result.received, 0); // queued at Stop
        QCOMPARE(server.ErrorBoxes(), (QStringList{told, told}));
    }

    // A name server that reads every query and never answers, and a client whose address only it
    // could name: each of its lookups ends at the deadline with no name, so each stalls the window
    // at no line and its first byte comes right after the pause. Then it comes beside good clients and
    // one that /etc/hosts names, whose name the log shows.
    void SilentNameServer(TProofServer& server, const TCase& made, QByteArray tag) {
        const TPrivateResolver resolver;
        if (!resolver.Present()) QSKIP("run through tests/support/private-resolver.sh");
        const TTestNameServer silent(resolver.NameServer(), {});
        if (!silent.Listening()) QSKIP("the silent name server needs UDP port 53 on loopback");
        QVERIFY(resolver.WriteHosts({"127.0.0.3 named-peer"}));
        const double loadMs = LoadMilliseconds(made.file);
        ClientPlan unnamed = server.Client(Mode::ReadAll, 60s);
        unnamed.bindAddress = QStringLiteral("127.0.0.2");
        const int first = server.LogLines();
        const ClientResult alone = ServeOneReader(server, unnamed, made.size, made.digest);
        if (QTest::currentTestFailed()) return;
        const QStringList kinds{"Connection from ", "Sending data to ", "Disconnected from "};
        for (int line = 0; line < 3; ++line)
            QCOMPARE(server.LogLine(first + line), kinds[line] + QStringLiteral(" - 127.0.0.2"));
        // Each lookup's stall is at most the time from what the thread did before it to its line.
        const auto& at = server.LogTimes();
        const double stalls[] = {MillisecondsBetween(alone.connectedAt, at[first]) - 1000 - loadMs,
                                 MillisecondsBetween(at[first], at[first + 1]),
                                 MillisecondsBetween(at[first + 1], at[first + 2])};
        const double longest = *std::ranges::max_element(stalls);
        const double firstByte = MillisecondsBetween(alone.connectedAt, alone.firstByteAt);
        Figure(tag + ".freeze_per_lookup_at_most", longest, "ms");
        Figure(tag + ".connect_to_first_byte", firstByte, "ms");
        Figure(tag + ".file_load_time", loadMs, "ms");
        // The lookups run in the event loop and no line waits for one that has not answered in
        // time: a line that waited would take a whole deadline, which the bounds leave as room for a
        // busy machine.
        const double deadlineMs = double(kReverseLookupDeadline.count());
        QVERIFY2(longest < deadlineMs, qPrintable(QString::number(longest)));
        QVERIFY2(firstByte < 1000 + loadMs + deadlineMs, qPrintable(QString::number(firstByte)));

        ClientPlan named = unnamed;
        named.bindAddress = QStringLiteral("127.0.0.3");
        const ClientPlan good = server.Client(Mode::ReadAll, 60s);
        TCrowd crowd({good, unnamed, named, good});
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished(), 60000);
        CheckExact(crowd.Results(), made.size, made.digest);
        QStringList log;
        for (int line = first + 3; line < server.LogLines(); ++line)
            log << server.LogLine(line);
        for (const char* seen : {"Connection from localhost - 127.0.0.1", "Connection from  - 127.0.0.2",
                                 "Connection from named-peer - 127.0.0.3"})
            QVERIFY2(log.contains(QString::fromLatin1(seen)), seen);
        QCOMPARE(log.size(), 12);
    }

private slots:
    void initTestCase() { CountBrokenPipes(); }

    void hostileClients_data() {
        QTest::addColumn<Hostile>("hostile");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::newRow("connection loop, file gone") << Hostile::ConnectLoop << "loop.bin" << qint64(64 << 10);
        QTest::newRow("arrivals faster than one a second")
            << Hostile::FastArrivals << "fast.bin" << qint64(256 << 10);
        QTest::newRow("held resets in a small table")
            << Hostile::ResetsInSmallTable << "table.bin" << qint64(4 << 20);
        QTest::newRow("slow talking readers") << Hostile::SlowTalkers << "talk.bin" << qint64(2 << 20);
        QTest::newRow("stop while thirty queue")
            << Hostile::StopWhileQueued << "queue.bin" << qint64(64 << 10);
        QTest::newRow("file name with markup") << Hostile::MarkupName << "<b>x" << qint64(1 << 10);
        QTest::newRow("connect and close flood")
            << Hostile::CloseFlood << "closeflood.bin" << qint64(64 << 10);
        QTest::newRow("connect and reset flood")
            << Hostile::ResetFlood << "resetflood.bin" << qint64(64 << 10);
        QTest::newRow("readers that stop reading")
            << Hostile::StalledReaders << "stalled.bin" << qint64(8 << 20);
        QTest::newRow("a reader that stops reading, the real limit")
            << Hostile::StalledAtTheRealLimit << "stalled60.bin" << qint64(8 << 20);
        QTest::newRow("sixty resets in a table of 64")
            << Hostile::ResetsGiveBack << "giveback.bin" << qint64(4 << 20);
        QTest::newRow("silent name server") << Hostile::SilentNameServer << "names.bin" << qint64(64 << 10);
        QTest::newRow("unreadable file flood, then Stop")
            << Hostile::UnreadableFlood << "flood.bin" << qint64(64 << 10);
        QTest::newRow("resets after the first byte, then Stop")
            << Hostile::ResetsThenStop << "resets.bin" << qint64(8 << 20);
        QTest::newRow("table too small to serve")
            << Hostile::TooSmallTable << "small.bin" << qint64(64 << 10);
    }
    void hostileClients() {
        QFETCH(Hostile, hostile);
        QFETCH(QString, name);
        QFETCH(qint64, size);
        const QByteArray tag =
            "hostile." + QByteArray(QTest::currentDataTag()).replace(' ', '_').replace(",", "");
        const TCase made = MakeFile(name, size);
        TProofServer server;
        WarmUp(server, made.file, made.size, made.digest);
        if (QTest::currentTestFailed()) return;
        const TMark before;

        QVERIFY(server.Start(made.file));
        const TStrainWatch watch;
        switch (hostile) {
        case Hostile::ConnectLoop:
            ConnectLoop(server, made, watch, tag);
            break;
        case Hostile::FastArrivals:
            FastArrivals(server, made);
            break;
        case Hostile::ResetsInSmallTable:
            ResetsInSmallTable(server, made, 20, 30, tag);
            break;
        case Hostile::SlowTalkers:
            SlowTalkers(server, made);
            break;
        case Hostile::StopWhileQueued:
            StopWhileQueued(server, tag);
            break;
        case Hostile::MarkupName:
            MarkupName(server, made);
            break;
        case Hostile::CloseFlood:
        case Hostile::ResetFlood:
            GoneFlood(server, made, hostile == Hostile::ResetFlood, tag);
            break;
        case Hostile::StalledReaders: {
            TProgressWatch::SetStallLimit(3s);
            const auto restore =
                qScopeGuard([] { TProgressWatch::SetStallLimit(TProgressWatch::kStallLimit); });
            StalledReaders(server, made, 16, 3s, tag);
            break;
        }
        case Hostile::StalledAtTheRealLimit:
            // Nothing set: the limit the program ships with, 60 s, as the user is told.
            StalledReaders(server, made, 2, 60s, tag);
            break;
        case Hostile::ResetsGiveBack:
            ResetsInSmallTable(server, made, 4, 60, tag);
            break;
        case Hostile::SilentNameServer:
            SilentNameServer(server, made, tag);
            break;
        case Hostile::UnreadableFlood:
            UnreadableFlood(server, made, tag);
            break;
        case Hostile::ResetsThenStop:
            ResetsThenStop(server, made, tag);
            break;
        case Hostile::TooSmallTable:
            TooSmallTable(server, made);
            break;
        }
        if (QTest::currentTestFailed()) return;
        // Still alive and serving, and Start and Stop work after it all.
        if (!server.Form().ServerSocket1->Active()) QVERIFY(server.Start(made.file));
        ServeOneReader(server, made.size, made.digest);
        QVERIFY(server.Stop());
        QVERIFY(server.Start(made.file));
        QVERIFY(server.Stop());
        const bool settled = BackAt(before, 60000);

        const int64_t quarter = MainStackBytes() / 4;
        Figure(tag + ".nesting_bound", Application->NestingBound(), "levels");
        Figure(tag + ".deepest_nesting", watch.Deepest(), "levels");
        Figure(tag + ".boxes_open_at_most", watch.MostBoxes(), "boxes");
        Figure(tag + ".stack_per_level", watch.StackPerLevel() / 1024, "KiB");
        Figure(tag + ".peak_stack_sampled", watch.PeakStack() / 1024.0, "KiB");
        Figure(tag + ".peak_stack_mapped", StatusBytes("VmStk:") / 1024.0, "KiB");
        Figure(tag + ".stack_quarter", quarter / 1024.0, "KiB");
        Figure(tag + ".descriptors_free_at_lowest", watch.FewestFree(), "fds");
        QVERIFY(watch.Deepest() <= Application->NestingBound());
        QVERIFY(watch.MostBoxes() <= Application->NestingBound());
        QVERIFY(watch.MostBoxes() <= DistinctCount(server.ErrorBoxes())); // one box open per text
        QVERIFY(StatusBytes("VmStk:") <= quarter);
        QVERIFY(watch.FewestFree() > 0);
        QVERIFY2(settled, qPrintable(ChangeSince(before)));
        QCOMPARE(BrokenPipes(), 0);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 7 && std::string_view(argv[1]) == "crowd") {
        QCoreApplication core(argc, argv);
        return RunCrowd(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoll(argv[5]),
                        QString::fromLocal8Bit(argv[6]));
    }
    if (argc == 5 && std::string_view(argv[1]) == "flood")
        return RunFlood(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    TApplication application(argc, argv);
    Application->SetTitle(QStringLiteral("Vantrel Server"));
    ProofHostile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hostile.moc"
