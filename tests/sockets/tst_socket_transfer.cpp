// Whole transfers over loopback: every byte in order to readers that take their time or talk back,
// in pieces of at most 4096 bytes, in runs that let the event loop in between, then an orderly end
// that reaches the client before the copy is released, and the graceful close that keeps the tail
// from being reset away; a reader that stops taking bytes is let go after the stall limit, one that
// takes them slowly never.
#include "LingeringClose.h"
#include "LoopbackPeer.h"
#include "ProgressWatch.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "SocketTestHost.h"
#include "TestClient.h"
#include "WatchedStream.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <functional>

namespace {

constexpr qsizetype kFileSize = 8 * 1024 * 1024;

/// What the connections offered the transport, one non-blocking send at a time (the test clients'
/// sends never say MSG_DONTWAIT), and how the runs of sends were separated.
struct TSends {
    int count = 0;
    int64_t largest = 0;
    int64_t accepted = 0;
    /// Turns of the event loop (ticks of a timer) that fell between two sends of a transfer whose
    /// transport had not said would-block: runs that handed the loop back on their own.
    int handBacks = 0;
    int ticks = 0;
    int ticksAtLastSend = 0;
    bool lastBlocked = false;

    void Note(size_t length, ssize_t sent, int error) {
        if (count > 0 && !lastBlocked && ticks != ticksAtLastSend) ++handBacks;
        ++count;
        largest = std::max<int64_t>(largest, static_cast<int64_t>(length));
        if (sent > 0) accepted += sent;
        lastBlocked = sent < 0 && error == EAGAIN;
        ticksAtLastSend = ticks;
    }
};
TSends sends;

/// A copy of a test file that runs `released` when it is freed.
class TReleaseHook : public TMemoryStream {
public:
    explicit TReleaseHook(std::function<void()> released) : released_(std::move(released)) {}
    ~TReleaseHook() override { released_(); }

private:
    std::function<void()> released_;
};

int TcpState(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 ? info.tcpi_state : -1;
}

/// A stall limit short enough to wait for, but longer than the look interval, so that a reader
/// taking bytes shows progress at every look.
constexpr std::chrono::milliseconds kShortStall{1500};

/// A listener on a free port that hands every client a copy of a file of `size` bytes and logs
/// its handlers: "handed", "write", "disconnect", and "error <event> <code>".
struct TTransferRig {
    explicit TTransferRig(qsizetype size) : file(PatternBytes(size)) {
        server.SetPort(FreePort());
        server.OnClientConnect = [this](QObject*, TCustomWinSocket* socket) {
            socket->SendStreamThenDrop(file.WatchedCopy(freed));
            log << "handed";
        };
        server.OnClientWrite = [this](QObject*, TCustomWinSocket*) { log << "write"; };
        server.OnClientDisconnect = [this](QObject*, TCustomWinSocket*) { log << "disconnect"; };
        server.OnClientError = [this](QObject*, TCustomWinSocket*, TErrorEvent event, int& code) {
            log << QStringLiteral("error %1 %2").arg(event).arg(code);
        };
        server.SetActive(true);
    }

    const TTestFile file;
    bool freed = false; // outlives the stream, which may wait for the socket's room
    TServerSocket server;
    QStringList log;
};

} // namespace

// Stands in for the C library's send in this program, to watch what the connections offer.
extern "C" ssize_t send(int fd, const void* data, size_t length, int flags) {
    using TSend = ssize_t (*)(int, const void*, size_t, int);
    static const auto real = reinterpret_cast<TSend>(::dlsym(RTLD_NEXT, "send"));
    const ssize_t sent = real(fd, data, length, flags);
    const int error = errno;
    if (flags & MSG_DONTWAIT) sends.Note(length, sent, error);
    errno = error;
    return sent;
}

class TestSocketTransfer : public QObject {
    Q_OBJECT
private slots:
    void everyByteArrivesThenAnOrderlyEnd_data() {
        QTest::addColumn<ClientPlan>("plan");
        QTest::newRow("slow reader") << ClientPlan{.mode = ClientPlan::Mode::SlowRead,
                                                   .bytesPerSecond = 32.0 * 1024 * 1024};
        QTest::newRow("request sent first") << ClientPlan{.mode = ClientPlan::Mode::SendFirst, .bytes = 1024};
        QTest::newRow("client keeps talking") << ClientPlan{.mode = ClientPlan::Mode::SendWhileReading};
    }
    void everyByteArrivesThenAnOrderlyEnd() {
        QFETCH(ClientPlan, plan);
        TTransferRig rig(kFileSize);
        auto& [file, freed, server, log] = rig;
        const int listening = OpenDescriptorCount();

        plan.port = static_cast<quint16>(server.Port());
        TestClient client(plan);
        QTRY_VERIFY_WITH_TIMEOUT(freed, 30000);
        const ClientResult& result = client.Wait();
        QCOMPARE(result.received, kFileSize);
        QCOMPARE(result.sha256, FileDigest(file.Path()));
        QVERIFY(result.orderlyEnd);
        QVERIFY(!result.reset);
        QCOMPARE(log, (QStringList{"handed", "disconnect"})); // the rest went on write notifications
        QTRY_COMPARE(OpenDescriptorCount(), listening);       // the lingering close saw the client's end
        QCOMPARE(server.ActiveConnections(), 0);
    }

    void piecesAreAtMostFourKibibytes_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<double>("bytesPerSecond"); // 0: as fast as it can
        QTest::newRow("empty") << qsizetype(0) << 0.0;
        QTest::newRow("one byte") << qsizetype(1) << 0.0;
        QTest::newRow("a byte short of a piece") << qsizetype(4095) << 0.0;
        QTest::newRow("one piece") << qsizetype(4096) << 0.0;
        QTest::newRow("a byte beyond a piece") << qsizetype(4097) << 0.0;
        QTest::newRow("slow reader: would-block and short sends")
            << qsizetype(3 * 1024 * 1024 + 1) << 16.0 * 1024 * 1024;
    }
    void piecesAreAtMostFourKibibytes() {
        QFETCH(qsizetype, size);
        QFETCH(double, bytesPerSecond);
        TTransferRig rig(size);
        auto& [file, freed, server, log] = rig;
        sends = {};
        TestClient client(
            {.mode = bytesPerSecond > 0 ? ClientPlan::Mode::SlowRead : ClientPlan::Mode::ReadAll,
             .port = static_cast<quint16>(server.Port()),
             .bytesPerSecond = bytesPerSecond});
        QTRY_VERIFY_WITH_TIMEOUT(freed, 30000);
        const ClientResult& result = client.Wait();
        QCOMPARE(result.sha256, FileDigest(file.Path()));
        QVERIFY(result.orderlyEnd);
        QVERIFY2(sends.largest <= TCustomWinSocket::kPieceSize, qPrintable(QString::number(sends.largest)));
        QCOMPARE(sends.accepted, size);
        QVERIFY(sends.count >= (size + TCustomWinSocket::kPieceSize - 1) / TCustomWinSocket::kPieceSize);
    }

    void runsHandTheLoopBackAfterTheirSlice_data() {
        QTest::addColumn<qint64>("sliceMicroseconds");
        QTest::addColumn<bool>("handsBack");
        QTest::newRow("a slice of nothing: back every few pieces") << qint64(0) << true;
        QTest::newRow("a slice longer than the transfer: never") << qint64(3600'000'000) << false;
    }
    void runsHandTheLoopBackAfterTheirSlice() {
        QFETCH(qint64, sliceMicroseconds);
        QFETCH(bool, handsBack);
        TCustomWinSocket::SetSendSlice(std::chrono::microseconds(sliceMicroseconds));
        const auto restore =
            qScopeGuard([] { TCustomWinSocket::SetSendSlice(TCustomWinSocket::kSendSlice); });
        TTransferRig rig(kFileSize);
        auto& [file, freed, server, log] = rig;
        QTimer ticker; // a turn of the loop: what waits for the window, painting, other transfers
        QObject::connect(&ticker, &QTimer::timeout, [] { ++sends.ticks; });
        ticker.start(0);
        sends = {};

        TestClient client({.port = static_cast<quint16>(server.Port())});
        QTRY_VERIFY_WITH_TIMEOUT(freed, 30000);
        const ClientResult& result = client.Wait();
        QCOMPARE(result.sha256, FileDigest(file.Path()));
        QVERIFY(result.orderlyEnd);
        QCOMPARE(log, (QStringList{"handed", "disconnect"})); // no write event, whatever the runs
        QCOMPARE(sends.handBacks > 0, handsBack);
    }

    // The client sees the end of the stream as soon as the last byte is sent, not after a large
    // copy has been freed: the disconnect event still finds the transport open, and by the time the
    // copy goes, its sending side is shut.
    void theTransportEndsBeforeTheCopyIsReleased() {
        const TTestFile file(PatternBytes(1000));
        TServerSocket server;
        server.SetPort(FreePort());
        std::unique_ptr<TLoopbackPeer> peer;
        int serverSide = -1;
        QList<int> states; // of the server's end: at the disconnect event, at the copy's release
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            serverSide = ServerSideOf(peer->LocalPort());
            auto copy = std::make_unique<TReleaseHook>([&] { states << TcpState(serverSide); });
            copy->LoadFromFile(file.Path());
            socket->SendStreamThenDrop(std::move(copy));
        };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { states << TcpState(serverSide); };
        server.SetActive(true);
        peer = std::make_unique<TLoopbackPeer>(server.Port());
        QTRY_COMPARE(states.size(), 2);
        QCOMPARE(states.first(), int(TCP_ESTABLISHED));
        QVERIFY2(states.last() == TCP_FIN_WAIT1 || states.last() == TCP_FIN_WAIT2,
                 qPrintable(QString::number(states.last())));
        QTRY_VERIFY((peer->ReadAvailable(), peer->SawEnd()));
        QCOMPARE(peer->Received().size(), 1000);
    }

    void lingeringEndsWhenTheClientStaysQuiet() {
        TTransferRig rig(1000);
        auto& [file, freed, server, log] = rig;
        const int listening = OpenDescriptorCount();
        TLoopbackPeer peer(server.Port());
        peer.Send("a request nobody reads");
        QTRY_VERIFY((peer.ReadAvailable(), peer.Finished()));
        QVERIFY(peer.SawEnd());
        QCOMPARE(peer.Received().size(), 1000);
        QVERIFY(freed);
        QTRY_COMPARE(server.ActiveConnections(), 0);
        QCOMPARE(OpenDescriptorCount(), listening + 2); // the peer's end, and the server's still lingering
        QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptorCount(), listening + 1,
                                  (TLingeringClose::kQuietLimit + std::chrono::seconds(2)).count());
    }

    // A client that talks on and never closes goes after the stall limit, whether it took every byte
    // or a small window keeps the tail in the kernel's queue: talking keeps the quiet limit from
    // ever falling due.
    void lingeringTalkerGoesAfterTheStallLimit_data() {
        QTest::addColumn<bool>("reads");
        QTest::newRow("took every byte") << true;
        QTest::newRow("reads nothing") << false;
    }
    void lingeringTalkerGoesAfterTheStallLimit() {
        QFETCH(bool, reads);
        constexpr qsizetype kQueuedWhole = 64 * 1024; // the transfer ends with every byte queued
        TProgressWatch::SetStallLimit(kShortStall);
        const auto restore = qScopeGuard([] { TProgressWatch::SetStallLimit(TProgressWatch::kStallLimit); });
        TTransferRig rig(kQueuedWhole);
        auto& [file, freed, server, log] = rig;
        const int listening = OpenDescriptorCount();
        TLoopbackPeer peer(server.Port(), QStringLiteral("127.0.0.1"), reads ? 0 : 16 * 1024);
        QTimer talker;
        QObject::connect(&talker, &QTimer::timeout, [&] {
            peer.Send("more");
            if (reads) peer.ReadAvailable();
        });
        talker.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(freed, 30000);
        QTRY_COMPARE(server.ActiveConnections(), 0);
        QCOMPARE(log.filter(QStringLiteral("error")), QStringList()); // the transfer ended, it did not stall
        QTRY_COMPARE_WITH_TIMEOUT(OpenDescriptorCount(), listening + 1, 10 * kShortStall.count());
        if (reads) QCOMPARE(peer.Received(), PatternBytes(kQueuedWhole));
    }

    // A client with a small window that stops reading: after the limit without progress the
    // transfer fails as a send does (the error handler, the disconnect event, the copy freed) and
    // the connection is reset, so that no lingering descriptor holds the queue. One that reads a
    // little at a time for several limits, too little for the kernel to report room in the send
    // queue meanwhile, and then reads on at full speed gets every byte.
    void stalledReaderIsLetGoSlowOneNever_data() {
        QTest::addColumn<int>("slowForMs"); // 0: never reads
        QTest::newRow("stops reading") << 0;
        QTest::newRow("reads 16 KiB every 100 ms for 4 s") << 4000;
    }
    void stalledReaderIsLetGoSlowOneNever() {
        QFETCH(int, slowForMs);
        TProgressWatch::SetStallLimit(kShortStall);
        const auto restore = qScopeGuard([] { TProgressWatch::SetStallLimit(TProgressWatch::kStallLimit); });
        TTransferRig rig(kFileSize);
        auto& [file, freed, server, log] = rig;
        const int listening = OpenDescriptorCount();
        TLoopbackPeer peer(server.Port(), QStringLiteral("127.0.0.1"), 16 * 1024);
        const auto slowUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(slowForMs);
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            const bool slow = std::chrono::steady_clock::now() < slowUntil;
            peer.ReadAvailable(slow ? peer.Received().size() + 16 * 1024 : INT64_MAX);
        });
        if (slowForMs > 0) reader.start(100);

        QTRY_VERIFY_WITH_TIMEOUT(freed, 30000);
        if (slowForMs > 0) {
            QTRY_VERIFY_WITH_TIMEOUT(peer.Finished(), 30000);
            QVERIFY(peer.SawEnd());
            QCOMPARE(peer.Received(), PatternBytes(kFileSize));
            QCOMPARE(log, (QStringList{"handed", "disconnect"}));
            return;
        }
        QCOMPARE(log, (QStringList{"handed", QStringLiteral("error %1 %2").arg(eeSend).arg(ETIMEDOUT),
                                   "disconnect"}));
        QTRY_COMPARE(server.ActiveConnections(), 0);
        QCOMPARE(OpenDescriptorCount(), listening + 1); // the peer's own end: nothing lingers
        QTRY_VERIFY((peer.ReadAvailable(), peer.Finished()));
        QVERIFY(peer.SawReset());
        QVERIFY(peer.Received().size() < kFileSize);
    }
};

VANTREL_SOCKET_TEST_MAIN(TestSocketTransfer)
#include "tst_socket_transfer.moc"
