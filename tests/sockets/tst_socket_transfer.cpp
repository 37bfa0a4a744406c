// Whole transfers over loopback: every byte in order to readers that take their time or talk back,
// then an orderly end, and the graceful close that keeps the tail from being reset away.
#include "LingeringClose.h"
#include "LoopbackPeer.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "TestClient.h"
#include "TestMain.h"
#include "WatchedStream.h"

#include <QTest>

namespace {

constexpr qsizetype kFileSize = 8 * 1024 * 1024;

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
        const TTestFile file(PatternBytes(kFileSize));
        TServerSocket server;
        server.SetPort(FreePort());
        QStringList log;
        bool freed = false;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            socket->SendStreamThenDrop(file.WatchedCopy(freed));
            log << "handed";
        };
        server.OnClientWrite = [&](QObject*, TCustomWinSocket*) { log << "write"; };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { log << "disconnect"; };
        server.SetActive(true);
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
        const TTestFile file(PatternBytes(1000));
        TServerSocket server;
        server.SetPort(FreePort());
        bool freed = false; // outlives the stream, which may wait for the socket's room
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            socket->SendStreamThenDrop(file.WatchedCopy(freed));
        };
        server.SetActive(true);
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
};

VANTREL_TEST_MAIN(TestSocketTransfer)
#include "tst_socket_transfer.moc"
