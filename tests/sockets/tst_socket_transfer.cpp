// Whole transfers over loopback: every byte in order to readers that take their time or talk back,
// then an orderly end, and the graceful close that keeps the tail from being reset away; a reader
// that stops taking bytes is let go after the stall limit, one that takes them slowly never.
#include "LingeringClose.h"
#include "LoopbackPeer.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "StallWatch.h"
#include "TestClient.h"
#include "TestMain.h"
#include "WatchedStream.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <cerrno>

namespace {

constexpr qsizetype kFileSize = 8 * 1024 * 1024;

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
        TStallWatch::SetLimit(kShortStall);
        const auto restore = qScopeGuard([] { TStallWatch::SetLimit(TSendProgress::kStallLimit); });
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

VANTREL_TEST_MAIN(TestSocketTransfer)
#include "tst_socket_transfer.moc"
