// The order in which the listener's events reach serving code shaped like the program's: load a
// copy, pause, announce, pump, rewind, pump, hand over if still open.
#include "LoopbackPeer.h"
#include "MemoryStream.h"
#include "ServerSocket.h"
#include "Sleep.h"
#include "SocketProbes.h"
#include "SocketTestHost.h"
#include "WatchedStream.h"

#include <QMap>
#include <QPointer>
#include <QTest>

#include <memory>
#include <vector>

namespace {

QStringList Steps(const char* steps) {
    return QString::fromLatin1(steps).split(QStringLiteral("; "));
}

} // namespace

// Each row runs one listener with handlers that write to a shared log, and compares the whole log
// with the expected steps, so a missing, extra or misplaced event fails the row.
class TestNotificationOrder : public QObject {
    Q_OBJECT
public:
    // What goes differently in a row. The handlers in order() look at this value and act at the
    // matching point; Plain changes nothing.
    enum Twist {
        Plain,
        PeerClosesInPause,
        DisconnectPumps,
        StopInWrite,
        StopInDisconnect,
        StopClickedInPause,
        SecondPeer
    };
    Q_ENUM(Twist)

private slots:
    void order_data() {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<Twist>("twist");
        QTest::addColumn<QStringList>("expected");
        // The disconnect stands before "handed closed" because it is raised inside
        // SendStreamThenDrop once the transport has all the bytes. The connection is still open
        // and counted then, hence "open live=1". An empty file has nothing left to send and takes
        // the same path.
        const QStringList atOnce = Steps("A connect; A announce 127.0.0.1; A write; A pumped; "
                                         "A disconnect 127.0.0.1 open live=1; A handed closed");
        QTest::newRow("file the transport takes at once") << 1000 << Plain << atOnce;
        QTest::newRow("empty file") << 0 << Plain << atOnce;
        // Here SendStreamThenDrop returns with bytes still to go, so "handed open" comes first and
        // the disconnect follows from the event loop.
        QTest::newRow("file larger than the transport takes")
            << 16 * 1024 * 1024 << Plain
            << Steps("A connect; A announce 127.0.0.1; A write; A pumped; A handed open; "
                     "A disconnect 127.0.0.1 open live=1");
        // The first pump delivers the write event and then the peer's close, which releases the
        // connection before the copy can be handed over.
        QTest::newRow("peer closes during the pause")
            << 1000 << PeerClosesInPause
            << Steps("A connect; A announce 127.0.0.1; A write; A disconnect 127.0.0.1 open live=1; "
                     "A pumped gone; A not handed");
        QTest::newRow("disconnect handler pumps twice")
            << 1000 << DisconnectPumps
            << Steps(
                   "A connect; A announce 127.0.0.1; A write; A pumped; A disconnect 127.0.0.1 open live=1; "
                   "A still open after pump; A still open after pump; A handed closed");
        // Stopping the listener raises no disconnect event, so none is expected here.
        QTest::newRow("stop in the write handler")
            << 1000 << StopInWrite
            << Steps("A connect; A announce 127.0.0.1; A write; A pumped gone; A not handed");
        QTest::newRow("stop in the disconnect handler releases the connection inside it")
            << 1000 << StopInDisconnect
            << Steps("A connect; A announce 127.0.0.1; A write; A pumped; "
                     "A disconnect 127.0.0.1 open live=1; A handed gone");
        // The click is posted before the pause but runs in the first pump, behind the write event
        // that was already waiting.
        QTest::newRow("stop clicked during the pause waits for the write notification")
            << 1000 << StopClickedInPause
            << Steps("A connect; A announce 127.0.0.1; A write; click; A pumped gone; A not handed");
        // A's pump accepts B and runs B's connect handler to its end, so B's steps all lie between
        // "A write" and "A pumped". B's disconnect counts two connections, as A is still open
        // beneath it.
        QTest::newRow("second peer nests in the first one's pump")
            << 1000 << SecondPeer
            << Steps(
                   "A connect; A announce 127.0.0.1; A write; "
                   "B connect; B announce 127.0.0.3; B write; B pumped; B disconnect 127.0.0.3 open live=2; "
                   "B handed closed; "
                   "A pumped; A disconnect 127.0.0.1 open live=1; A handed closed");
    }

    void order() {
        QFETCH(int, fileSize);
        QFETCH(Twist, twist);
        QFETCH(QStringList, expected);
        const QByteArray content = PatternBytes(fileSize);
        const TTestFile file(content);

        TServerSocket server;
        server.SetPort(FreePort());
        QStringList log;
        QMap<TCustomWinSocket*, QString> names;
        std::vector<std::unique_ptr<TLoopbackPeer>> peers;
        const auto pump = [] { TSocketTestHost::Current().Pump(); };

        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            // The right side of the assignment is evaluated first, so the map is still empty for
            // the first connection, which becomes "A"; the next one becomes "B".
            const QString who = names[socket] = names.isEmpty() ? "A" : "B";
            // Turns null when a pump destroys the connection. After the first pump `socket` may
            // dangle, so the code below goes by `client`.
            const QPointer<TCustomWinSocket> client(socket);
            auto copy = std::make_unique<TMemoryStream>();
            copy->LoadFromFile(file.Path());
            log << who + " connect";
            if (twist == PeerClosesInPause) peers[0]->Close();
            if (twist == StopClickedInPause)
                QMetaObject::invokeMethod(
                    &server,
                    [&] {
                        // Queued rather than called, so that it runs from the event loop as a
                        // user's click would, and not inside this handler.
                        log << "click";
                        server.SetActive(false);
                    },
                    Qt::QueuedConnection);
            // No event is delivered in this pause: in the expected logs "announce" follows
            // "connect" directly, even with a click or a close waiting.
            Sleep(100);
            log << who + " announce " + socket->RemoteAddress();
            pump();
            log << who + (client ? " pumped" : " pumped gone");
            copy->SetPosition(0);
            pump();
            if (!client) {
                log << who + " not handed";
                return;
            }
            client->SendStreamThenDrop(std::move(copy));
            // Unless the disconnect handler stopped the listener, the release waits for the queue.
            log << who + (!client ? " handed gone" : client->Connected() ? " handed open" : " handed closed");
        };
        server.OnClientWrite = [&](QObject*, TCustomWinSocket* socket) {
            log << names[socket] + " write";
            if (twist == StopInWrite) server.SetActive(false);
        };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket* socket) {
            const QString who = names[socket];
            log << QStringLiteral("%1 disconnect %2 %3 live=%4")
                       .arg(who, socket->RemoteAddress(), socket->Connected() ? "open" : "closed")
                       .arg(server.ActiveConnections());
            // Comes after the log line, since stopping destroys the connection that the line
            // reads.
            if (twist == StopInDisconnect) server.SetActive(false);
            if (twist != DisconnectPumps) return;
            const QPointer<TCustomWinSocket> client(socket);
            // Pumping inside the disconnect event must neither raise the event again nor release
            // the connection.
            for (int round = 0; round < 2; ++round) {
                pump();
                if (client && client->Connected()) log << who + " still open after pump";
            }
        };
        server.SetActive(true);
        peers.push_back(std::make_unique<TLoopbackPeer>(server.Port(), "127.0.0.1", 64 * 1024));
        if (twist == SecondPeer) peers.push_back(std::make_unique<TLoopbackPeer>(server.Port(), "127.0.0.3"));
        for (const auto& peer : peers)
            QVERIFY(peer->Connected());

        // Reads from each peer on each try, even after one was found unfinished, because a peer
        // that is not read would hold up its own transfer.
        const auto peersDone = [&] {
            bool done = true;
            for (const auto& peer : peers) {
                peer->ReadAvailable();
                done = done && peer->Finished();
            }
            return done;
        };
        QTRY_VERIFY_WITH_TIMEOUT(peersDone(), 20000);
        // The release may come after the peer has seen the end, so the log is compared once no
        // connection is left.
        QTRY_COMPARE(server.ActiveConnections(), 0);
        QCOMPARE(log, expected);
        // In these three twists the connection is gone before the hand-over, so the peer must
        // receive nothing.
        const bool handedOver =
            twist != PeerClosesInPause && twist != StopInWrite && twist != StopClickedInPause;
        for (const auto& peer : peers) {
            // The sizes are compared first, as a mismatch then prints two numbers; the bytes are
            // only checked for equality, without printing up to 16 MB.
            QCOMPARE(peer->Received().size(), handedOver ? content.size() : 0);
            QVERIFY(peer->Received() == (handedOver ? content : QByteArray()));
            if (handedOver) QVERIFY(peer->SawEnd());
        }
    }
};

VANTREL_SOCKET_TEST_MAIN(TestNotificationOrder)
#include "tst_notification_order.moc"
