// How the listener and its connections fail: resets, failed sends and connect handling, stopping
// mid-transfer, listening errors, and what the peer texts give.
#include "DescriptorLimit.h"
#include "DroppedCapability.h"
#include "Exceptions.h"
#include "LoopbackPeer.h"
#include "LoweredLimit.h"
#include "MemoryStream.h"
#include "ServerSocket.h"
#include "ServerWinSocket.h"
#include "SocketProbes.h"
#include "SocketTestHost.h"
#include "TestClient.h"
#include "WatchedStream.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

// More than the transport takes at once, so that a transfer is still under way when a case
// interferes with it.
constexpr qsizetype kLargeFile = 16 * 1024 * 1024;

/// The message of what `action` raises; empty when it raises nothing.
QString FailureOf(const std::function<void()>& action) {
    // Exceptions of types not derived from Exception pass through and fail the case.
    try {
        action();
    } catch (const Exception& failure) {
        return failure.Message();
    }
    return {};
}

/// The failures to inject into every accept and every readiness wait of this program while nonzero.
std::atomic<int> injectedAcceptError{0};
std::atomic<int> injectedPollError{0};

/// What the failure cases share: a listener on a free port, a log for its handlers and the host's
/// reports of the failures they raise, with their answer.
struct TListenerRig {
    explicit TListenerRig(TSocketTestHost::Answer answer = {}) {
        server.SetPort(FreePort());
        reports.Reset(std::move(answer)); // each case's failures are its own
    }
    /// Each write event adds "write" to the log.
    void LogWrites() {
        // The handler holds `this`, so a rig must stay where it was built and not be copied or
        // moved.
        server.OnClientWrite = [this](QObject*, TCustomWinSocket*) { log << "write"; };
    }
    /// Each disconnect event adds "disconnect" to the log.
    void LogDisconnects() {
        server.OnClientDisconnect = [this](QObject*, TCustomWinSocket*) { log << "disconnect"; };
    }

    // One host serves the whole program, unlike the listener and the log, which are new for each
    // rig. That is why the constructor resets it.
    TSocketTestHost& reports = TSocketTestHost::Current();
    TServerSocket server;
    QStringList log;
};

} // namespace

// Stands in for the C library's accept4 in this program, so that accepting can be made to fail.
extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
    using TAccept = int (*)(int, sockaddr*, socklen_t*, int);
    // RTLD_NEXT skips this definition and finds the next one, the C library's. The static keeps
    // the result, so the search is made once.
    static const auto real = reinterpret_cast<TAccept>(::dlsym(RTLD_NEXT, "accept4"));
    if (const int error = injectedAcceptError.load()) {
        // Fails as the system call would, with -1 and errno, without touching the queue: a waiting
        // client stays there and can be accepted once the value is 0 again.
        errno = error;
        return -1;
    }
    return real(fd, address, length, flags);
}

// The same for epoll_wait.
extern "C" int epoll_wait(int poll, epoll_event* events, int most, int timeout) {
    using TWait = int (*)(int, epoll_event*, int, int);
    static const auto real = reinterpret_cast<TWait>(::dlsym(RTLD_NEXT, "epoll_wait"));
    // Fails before the real wait, so pending events are neither fetched nor lost. The wait returns
    // at once, whatever its timeout.
    if (const int error = injectedPollError.load()) {
        errno = error;
        return -1;
    }
    return real(poll, events, most, timeout);
}

// Each case brings about a failure with real sockets on loopback and then checks four things where
// they apply: the events raised, the boxes shown, what is released, and what the peer sees.
class TestSocketFailures : public QObject {
    Q_OBJECT
private slots:
    // A reset keeps the connection's place until the listener stops, but nothing can reach the
    // client any more: its descriptor and copy go when a transfer meets the reset, at once during
    // the transfer, and at the hand-over's first send for a reset during the pause.
    void resetIsReportedOnceAndLetsTheTransportGo_data() {
        QTest::addColumn<bool>("duringTransfer");
        QTest::newRow("reset during the pause") << false;
        QTest::newRow("reset during the transfer") << true;
    }
    void resetIsReportedOnceAndLetsTheTransportGo() {
        QFETCH(bool, duringTransfer);
        const TTestFile file(PatternBytes(kLargeFile));
        TListenerRig rig;
        // Names the rig's members in the order of their declaration, so a change of that order has
        // to be followed here and in the other cases.
        auto& [reports, server, log] = rig;
        std::unique_ptr<TLoopbackPeer> peer;
        QString peerFailure;
        bool freed = false;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            const QPointer<TCustomWinSocket> connection(socket);
            auto copy = file.WatchedCopy(freed);
            // Set in the pause case alone; in the transfer case the client resets by itself.
            if (peer) peer->Reset();
            TSocketTestHost::Current().Pump();
            // After a reset the kernel no longer knows the peer, so asking for its address raises
            // ENOTCONN. During the transfer case the reset is still to come and the text stays
            // empty.
            peerFailure = FailureOf([&] { socket->RemoteAddress(); });
            // The pump has passed over the reset without closing the connection. The hand-over
            // below is what meets it.
            QVERIFY(connection && connection->Connected());
            connection->SendStreamThenDrop(std::move(copy));
            log << "handed";
        };
        rig.LogDisconnects();
        server.SetActive(true);
        // Counted with the listener running and no client yet, so a return to this number shows
        // that the connection's descriptor has been closed.
        const int listening = OpenDescriptorCount();
        std::unique_ptr<TestClient> client;
        // This client resets after 64 KB of the 16 MB, so the copy is still being sent when the
        // reset arrives.
        if (duringTransfer)
            client = std::make_unique<TestClient>(ClientPlan{.mode = ClientPlan::Mode::ResetAfter,
                                                             .port = static_cast<quint16>(server.Port()),
                                                             .bytes = 64 * 1024});
        else
            peer = std::make_unique<TLoopbackPeer>(server.Port());

        QTRY_COMPARE(reports.Texts(),
                     QStringList{QStringLiteral("Asynchronous socket error %1").arg(ECONNRESET)});
        if (client) QVERIFY(!client->Wait().orderlyEnd);
        // Destroys the peer object, if there is one, as its own descriptor would keep the count
        // below one too high.
        peer.reset();
        QTRY_VERIFY(freed);
        QTRY_COMPARE(OpenDescriptorCount(), listening);
        QTest::qWait(100); // nothing more comes: no second report, no disconnect
        QCOMPARE(reports.Texts().size(), 1);
        QCOMPARE(log, QStringList{"handed"});
        QCOMPARE(peerFailure,
                 duringTransfer
                     ? QString()
                     : QStringLiteral("Windows socket error: Transport endpoint is not connected (%1), "
                                      "on API 'getpeername'")
                           .arg(ENOTCONN));
        // The dead connection still counts, though its descriptor and its copy are gone; stopping
        // the listener removes it.
        QCOMPARE(server.ActiveConnections(), 1);
        server.SetActive(false);
        QCOMPARE(server.ActiveConnections(), 0);
    }

    void failedSendClosesAndEndsTheHandlerSilently_data() {
        QTest::addColumn<bool>("disconnectReadsPeer");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("disconnect handler logs only") << false << QStringList();
        QTest::newRow("disconnect handler reads the peer")
            << true
            << QStringList{QStringLiteral("Windows socket error: Socket operation on non-socket (%1), on API "
                                          "'getpeername'")
                               .arg(ENOTSOCK)};
    }
    // Makes the first send fail inside the connect handler. The error event, the disconnect event
    // and the release must all follow, while the handler itself ends without a box.
    void failedSendClosesAndEndsTheHandlerSilently() {
        QFETCH(bool, disconnectReadsPeer);
        QFETCH(QStringList, boxes);
        const TTestFile file(PatternBytes(1000));
        TListenerRig rig;
        auto& [reports, server, log] = rig;
        std::unique_ptr<TLoopbackPeer> peer;
        bool freed = false;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            // The fault: the connection's descriptor stops being a socket, so the next send fails.
            const TFileDescriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
            // dup2 puts /dev/null under the number that the connection goes on using. The number
            // stays open, so the send fails with ENOTSOCK and not with EBADF.
            QVERIFY(::dup2(nothing.Get(), ServerSideOf(peer->LocalPort())) >= 0);
            socket->SendStreamThenDrop(file.WatchedCopy(freed));
            log << "rest of the handler";
        };
        server.OnClientError = [&](QObject*, TCustomWinSocket*, TErrorEvent event, int& code) {
            log << QStringLiteral("error %1 %2").arg(event).arg(code);
        };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket* socket) {
            log << "disconnect";
            // The descriptor is still /dev/null here, so looking up the peer raises an error of
            // its own, and that one does get a box.
            if (disconnectReadsPeer) socket->RemoteHost();
        };
        server.SetActive(true);
        peer = std::make_unique<TLoopbackPeer>(server.Port());

        QTRY_VERIFY(freed);
        QCOMPARE(server.ActiveConnections(), 0);
        // "rest of the handler" is missing because the failed send leaves the connect handler at
        // that call.
        QCOMPARE(log, (QStringList{QStringLiteral("error %1 %2").arg(eeSend).arg(ENOTSOCK), "disconnect"}));
        QTRY_COMPARE(reports.Texts(), boxes);
    }

    void failedConnectHandlingReleasesAtOnce_data() {
        QTest::addColumn<bool>("abort");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("test file cannot be opened")
            << false << QStringList{"Cannot open file /nonexistent/vantrel-test-file"};
        QTest::newRow("silent abort") << true << QStringList();
    }
    // A connect handler that raises must cost the client its connection at once, whether the
    // failure is shown in a box or is a silent abort.
    void failedConnectHandlingReleasesAtOnce() {
        QFETCH(bool, abort);
        QFETCH(QStringList, boxes);
        // Stays -1 when no box is shown, which differs from a box shown with 0 connections.
        int liveWhenShown = -1;
        TListenerRig rig([&](const TSocketTestHost::Close& close) {
            // Read while the box is open: the connection must be released before the user sees the
            // box, not after it is closed. The lambda names the rig that it helps to build, which
            // works because it runs later, when a failure is reported.
            liveWhenShown = rig.server.ActiveConnections();
            close();
        });
        auto& [reports, server, log] = rig;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket*) {
            log << "connect";
            if (abort) throw EAbort();
            TMemoryStream copy;
            copy.LoadFromFile(QStringLiteral("/nonexistent/vantrel-test-file"));
        };
        rig.LogWrites();
        rig.LogDisconnects();
        server.SetActive(true);
        TLoopbackPeer peer(server.Port());

        // The comma expression reads before it tests, so each try takes in what has arrived since
        // the last one.
        QTRY_VERIFY((peer.ReadAvailable(), peer.Finished()));
        QVERIFY(peer.Received().isEmpty());
        QVERIFY(peer.SawReset() && !peer.SawEnd()); // a failure, not an empty file
        QTRY_COMPARE(reports.Texts(), boxes);
        if (!boxes.isEmpty()) QCOMPARE(liveWhenShown, 0);
        QTest::qWait(50); // the first write notification was queued before the failure: it must not come
        QCOMPARE(log, QStringList{"connect"});
        QCOMPARE(server.ActiveConnections(), 0);
    }

    void failingHandlers_data() {
        QTest::addColumn<bool>("inDisconnect");
        QTest::newRow("write handler raises: the transfer goes on") << false;
        QTest::newRow("disconnect handler raises after a transfer: the connection stays") << true;
    }
    // Raises from one of two events and compares the outcomes: after a failing write handler the
    // transfer ends normally, while a failing disconnect handler interrupts the close and leaves
    // the connection in place.
    void failingHandlers() {
        QFETCH(bool, inDisconnect);
        const TTestFile file(PatternBytes(kLargeFile));
        TListenerRig rig;
        auto& [reports, server, log] = rig;
        QPointer<TCustomWinSocket> connection;
        bool freed = false;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            connection = socket;
            // Delivers the write event here, so its handler raises inside this pump. The failure
            // is reported there and this handler carries on with the hand-over.
            TSocketTestHost::Current().Pump();
            if (connection) connection->SendStreamThenDrop(file.WatchedCopy(freed));
        };
        server.OnClientWrite = [&](QObject*, TCustomWinSocket*) {
            if (!inDisconnect) throw Exception(QStringLiteral("write failed"));
        };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) {
            if (inDisconnect) throw Exception(QStringLiteral("disconnect failed"));
        };
        server.SetActive(true);
        TLoopbackPeer peer(server.Port());

        // Reading is part of the wait, because the disconnect event comes only after all 16 MB
        // have been taken, which needs a peer that reads.
        QTRY_VERIFY_WITH_TIMEOUT((peer.ReadAvailable(), !reports.Texts().isEmpty()), 20000);
        QCOMPARE(reports.Texts(), QStringList{inDisconnect ? "disconnect failed" : "write failed"});
        if (!inDisconnect) {
            QTRY_VERIFY_WITH_TIMEOUT((peer.ReadAvailable(), peer.SawEnd()), 20000);
            QCOMPARE(peer.Received().size(), kLargeFile);
            QTRY_COMPARE(server.ActiveConnections(), 0);
            QVERIFY(freed);
            return;
        }
        // The whole file arrives although the close failed, as the disconnect event follows the
        // last send.
        QTRY_COMPARE((peer.ReadAvailable(), peer.Received().size()), kLargeFile);
        QTest::qWait(50);
        QCOMPARE(server.ActiveConnections(), 1);
        QVERIFY(connection && connection->Connected());
        QCOMPARE(connection->RemoteAddress(), QStringLiteral("127.0.0.1"));
        QVERIFY(!peer.Finished()); // the close stopped before the transport was closed
        QVERIFY(!freed);
        // Stopping completes what the raising handler interrupted: it frees the copy before it
        // returns, and the peer then sees its connection finish.
        server.SetActive(false);
        QVERIFY(freed);
        QTRY_VERIFY((peer.ReadAvailable(), peer.Finished()));
    }

    void deactivationClosesEverythingSilently_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("stop") << false;
        QTest::newRow("listener destroyed") << true;
    }
    // Stops or destroys the listener in the middle of a transfer. The copy and the descriptors
    // must be gone when the call returns, with no event raised on the way.
    void deactivationClosesEverythingSilently() {
        QFETCH(bool, destroy);
        const TTestFile file(PatternBytes(kLargeFile));
        const int withoutListener = OpenDescriptorCount();
        auto server = std::make_unique<TServerSocket>();
        // A listener may hold descriptors even while inactive, so stopping is measured against
        // this count and destroying against the one above.
        const int inactive = OpenDescriptorCount();
        server->SetPort(FreePort());
        QStringList log;
        bool freed = false;
        server->OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            socket->SendStreamThenDrop(file.WatchedCopy(freed));
            log << "handed";
        };
        server->OnClientWrite = [&](QObject*, TCustomWinSocket*) { log << "write"; };
        server->OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { log << "disconnect"; };
        server->OnClientError = [&](QObject*, TCustomWinSocket*, TErrorEvent, int&) { log << "error"; };
        server->SetActive(true);
        TLoopbackPeer peer(server->Port(), QStringLiteral("127.0.0.1"), 16 * 1024);
        // The limit on each read keeps the total at exactly 64 KB, after which the peer reads no
        // more and the transfer stalls.
        QTRY_VERIFY((peer.ReadAvailable(64 * 1024), peer.Received().size() == 64 * 1024));
        // The peer has stopped reading: the transfer's bytes wait in the kernel for it.
        QTRY_VERIFY(SendingConnections(server->Port()) == 1);

        QVERIFY(!freed);
        if (destroy)
            server.reset();
        else
            server->SetActive(false);
        // Checked without a turn of the event loop in between: the release happens inside the
        // call.
        QVERIFY(freed);
        QCOMPARE(OpenDescriptorCount(), (destroy ? withoutListener : inactive) + 1); // + the peer's own end
        QTRY_VERIFY((peer.ReadAvailable(), peer.Finished()));
        // What had not been sent is dropped, so the peer gets a part of the file.
        QVERIFY(peer.Received().size() < kLargeFile);
        // None of the write, disconnect and error handlers set above may have run.
        QCOMPARE(log, QStringList{"handed"});
    }

    void listeningFailures_data() {
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<QString>("message");
        QTest::newRow("port held by another listener")
            << false
            << QStringLiteral("Windows socket error: Address already in use (%1), on API 'bind'")
                   .arg(EADDRINUSE);
        QTest::newRow("privileged port")
            << true
            << QStringLiteral("Windows socket error: Permission denied (%1), on API 'bind'").arg(EACCES);
    }
    // Activates a listener on a port that it cannot have, and checks the message, that it stays
    // inactive and that the attempt leaves no descriptor behind.
    void listeningFailures() {
        QFETCH(bool, privileged);
        QFETCH(QString, message);
        TServerSocket holder;
        TServerSocket server;
        if (privileged) {
            server.SetPort(80);
            // Where the system lets any user bind port 80, the refusal cannot be provoked.
            if (UnprivilegedPortStart() <= 80) QSKIP("every port may be taken here");
        } else {
            holder.SetPort(FreePort());
            holder.SetActive(true);
            server.SetPort(holder.Port());
        }
        // Taken after the holder has started, so that its descriptors are part of both counts.
        const int before = OpenDescriptorCount();
        // Lasts until the end of the case. It makes the bind fail even when the tests run as root;
        // the other row uses an ordinary port and is not affected.
        const DroppedCapability unprivileged(CAP_NET_BIND_SERVICE);
        if (privileged && !unprivileged.Lacking()) QSKIP("cannot drop the right to bind low ports");
        QCOMPARE(FailureOf([&] { server.SetActive(true); }), message);
        QVERIFY(!server.Active());
        QCOMPARE(OpenDescriptorCount(), before);
    }

    // Serves a peer, stops, and serves another on the same port while the kernel still remembers
    // the first connection.
    void restartsAtOnceOnTheSamePort() {
        const TTestFile file(PatternBytes(1000));
        TServerSocket server;
        server.SetPort(FreePort());
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            auto copy = std::make_unique<TMemoryStream>();
            copy->LoadFromFile(file.Path());
            socket->SendStreamThenDrop(std::move(copy));
        };
        // Reads to the end of the file, so the listener's side has closed before the helper
        // returns.
        const auto serveOnePeer = [&] {
            TLoopbackPeer peer(server.Port());
            QTRY_VERIFY((peer.ReadAvailable(), peer.Finished()));
            QVERIFY(peer.SawEnd());
            QCOMPARE(peer.Received().size(), 1000);
        };
        server.SetActive(true);
        serveOnePeer();
        QTRY_VERIFY(TimeWaitOn(server.Port())); // the listener's side closed first
        server.SetActive(false);
        // A plain bind would be refused here with EADDRINUSE, because the first connection still
        // holds the port in TIME_WAIT.
        QCOMPARE(FailureOf([&] { server.SetActive(true); }), QString());
        serveOnePeer();
    }

    // Checks both halves of a refused change: the setter raises, and the old value is still there
    // afterwards.
    void propertiesAreLockedWhileActive() {
        TServerSocket server;
        const int port = FreePort();
        server.SetPort(port);
        server.SetActive(true);
        const QString locked = QStringLiteral("Can't change value while socket is active");
        QCOMPARE(FailureOf([&] { server.SetPort(port + 1); }), locked);
        QCOMPARE(FailureOf([&] { server.SetServerType(stThreadBlocking); }), locked);
        QCOMPARE(server.Port(), port);
        QCOMPARE(server.ServerType(), stNonBlocking);
        server.SetActive(false);
        // An inactive listener accepts the blocking type; the refusal comes when it is activated.
        server.SetServerType(stThreadBlocking);
        QCOMPARE(FailureOf([&] { server.SetActive(true); }),
                 QStringLiteral("Only non-blocking server sockets are supported"));
        QVERIFY(!server.Active());
    }

    void portOutsideTheRangeIsRefused_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("taken");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("negative") << -1 << false;
        QTest::newRow("1") << 1 << true;
        QTest::newRow("65535") << 65535 << true;
        QTest::newRow("65536") << 65536 << false;
        // 70000 - 65536 = 4464: cut to 16 bits it would pass as a valid port, so the check has to
        // see the full number.
        QTest::newRow("70000, which 16 bits would make 4464") << 70000 << false;
    }
    // Sets a valid port, then the row's. A refused value must raise and leave 8080 in place.
    // Nothing is bound, so port 1 needs no rights.
    void portOutsideTheRangeIsRefused() {
        QFETCH(int, port);
        QFETCH(bool, taken);
        TServerSocket server;
        server.SetPort(8080);
        QCOMPARE(FailureOf([&] { server.SetPort(port); }),
                 taken ? QString() : QStringLiteral("Port %1 lies outside 1..65535").arg(port));
        QCOMPARE(server.Port(), taken ? port : 8080);
    }

    void peerTexts_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("host");
        QTest::newRow("peer with a name") << "127.0.0.1"
                                          << "localhost";
        QTest::newRow("peer without a reverse name") << "127.0.0.2"
                                                     << "";
    }
    // Asks for the peer's name and address before and after the hand-over. Ten bytes are taken at
    // once, so the connection is already closed when the second pair is read, and both texts are
    // then empty instead of raising.
    void peerTexts() {
        QFETCH(QString, from);
        QFETCH(QString, host);
        if (host.isEmpty() && !OnlyLoopback())
            QSKIP("the lookup would ask the machine's name service: run in a network namespace with only "
                  "loopback");
        const TTestFile file(PatternBytes(10));
        TServerSocket server;
        server.SetPort(FreePort());
        QStringList texts;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
            texts << socket->RemoteHost() << socket->RemoteAddress();
            auto copy = std::make_unique<TMemoryStream>();
            copy->LoadFromFile(file.Path());
            socket->SendStreamThenDrop(std::move(copy)); // closes: the texts are gone
            texts << socket->RemoteHost() << socket->RemoteAddress();
        };
        server.SetActive(true);
        TLoopbackPeer peer(server.Port(), from);
        QTRY_COMPARE(texts, (QStringList{host, from, QString(), QString()}));
    }

    // Nothing ever reads the received bytes, so the read event must come for the first message and
    // not for the three after it.
    void readIsNotifiedOnce() {
        TServerSocket server;
        server.SetPort(FreePort());
        int reads = 0;
        bool disconnected = false;
        server.OnClientRead = [&](QObject*, TCustomWinSocket*) { ++reads; };
        server.OnClientDisconnect = [&](QObject*, TCustomWinSocket*) { disconnected = true; };
        server.SetActive(true);
        TLoopbackPeer peer(server.Port());
        peer.Send("first");
        QTRY_COMPARE(reads, 1);
        for (int round = 0; round < 3; ++round) {
            peer.Send("more, never read");
            QTest::qWait(20);
        }
        // The unread bytes must not hide the close: the disconnect event still has to arrive.
        peer.Close();
        QTRY_VERIFY(disconnected);
        QCOMPARE(reads, 1);
    }

    // A full table makes the listener wait until descriptors come free: a client must never take the
    // descriptor that the program's own work needs next. The wait is told once, as a failed accept.
    void fullTableHoldsClientsInTheBacklog() {
        TListenerRig rig;
        auto& [reports, server, log] = rig;
        int connects = 0;
        bool fileOpened = false;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket*) {
            ++connects;
            // Stands for the program's own work: a client that was let in must leave a descriptor
            // for it. It is closed again at the end of the statement.
            fileOpened = TFileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC)).Valid();
        };
        server.SetActive(true);

        // Leaves the reserve and 8 more free, so that the table can be filled with a few files
        // whatever the system's limit is.
        const TLoweredLimit lowered(RLIMIT_NOFILE,
                                    static_cast<rlim_t>(OpenDescriptorCount() + kDescriptorReserve + 8));
        std::vector<TFileDescriptor> fillers;
        // Goes on until two fewer than the reserve are free: from reserve + 8 that takes ten
        // files. The peer's own end then takes one more.
        while (FreeDescriptors() > kDescriptorReserve - 2)
            fillers.emplace_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        TLoopbackPeer peer(server.Port()); // waits in the backlog
        const QStringList told{
            QStringLiteral("Windows socket error: Too many open files (%1), on API 'accept'").arg(EMFILE)};
        QTRY_COMPARE(reports.Texts(), told);
        // Long enough for three retries, none of which may accept the client or show a second box.
        QTest::qWait(3 * TServerWinSocket::kDescriptorRetryMs);
        QCOMPARE(connects, 0);
        // Closes the files. The next retry finds room and accepts the client that has been
        // waiting.
        fillers.clear();
        QTRY_COMPARE_WITH_TIMEOUT(connects, 1, 5000);
        QVERIFY(fileOpened);
        QCOMPARE(reports.Texts(), told);
    }

    // Accept itself failing, for as long as it fails: one box at a time, each retry only after the
    // box before it has been closed and the pause has passed, so that the user can reach Stop.
    void acceptFailureShowsOneBoxAtATime() {
        // How long each box stays open, so that a retry made under an open box would have time to
        // show itself.
        constexpr int kHoldMs = 600;
        using Clock = std::chrono::steady_clock;
        std::vector<Clock::time_point> shown, closed;
        TListenerRig rig([&](const TSocketTestHost::Close& close) {
            shown.push_back(Clock::now());
            // Returns at once and leaves the box open while the event loop runs, as a user who has
            // not yet answered would.
            QTimer::singleShot(kHoldMs, [&, close] {
                // The time is taken before close(), so nothing that closing sets off can be
                // earlier than it.
                closed.push_back(Clock::now());
                close();
            });
        });
        auto& [reports, server, log] = rig;
        int connects = 0;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket*) { ++connects; };
        server.SetActive(true);
        // Set once the listener is active and before the client connects, so the first accept
        // already fails. The client connects all the same, since the kernel completes the
        // connection without accept.
        injectedAcceptError = ENOBUFS;
        TLoopbackPeer peer(server.Port()); // waits in the backlog
        // Three boxes, each followed by a pause, and 2 s of room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, 3 * (kHoldMs + TServerWinSocket::kAcceptRetryMs) + 2000);
        injectedAcceptError = 0;
        // A box may have just opened when the failure ends, so its time and the pause have to pass
        // before the client is accepted.
        QTRY_COMPARE_WITH_TIMEOUT(connects, 1, 2 * (kHoldMs + TServerWinSocket::kAcceptRetryMs) + 2000);

        // With one box open at a time, box n was closed before box n + 1 appeared. The loop below
        // depends on this when it reads closed[box - 1].
        QCOMPARE(reports.MostOpen(), 1);
        // Starts at 1, as the first box has none before it to measure from.
        for (std::size_t box = 1; box < shown.size(); ++box)
            QVERIFY2(shown[box] - closed[box - 1] >=
                         std::chrono::milliseconds(TServerWinSocket::kAcceptRetryMs),
                     qPrintable(QString::number(
                         std::chrono::duration<double, std::milli>(shown[box] - closed[box - 1]).count())));
        for (const QString& text : reports.Texts())
            QCOMPARE(text,
                     QStringLiteral("Windows socket error: No buffer space available (%1), on API 'accept'")
                         .arg(ENOBUFS));
    }

    // The poller itself failing while a client waits: its box, one at a time and not one inside
    // the other although every activation meets the failure again; serving goes on once it heals.
    void pollFailureShowsOneBoxAtATime() {
        // Each box closes itself after 300 ms, with the event loop running meanwhile, so a second
        // failure could open another box if the listener let it.
        TListenerRig rig([](const TSocketTestHost::Close& close) { QTimer::singleShot(300, close); });
        auto& [reports, server, log] = rig;
        int connects = 0;
        server.OnClientConnect = [&](QObject*, TCustomWinSocket*) { ++connects; };
        server.SetActive(true);
        // The listener is told EBADF although its poller is intact, so it can go on as soon as the
        // value is cleared.
        injectedPollError = EBADF;
        TLoopbackPeer peer(server.Port());
        // Two boxes show that the failure is reported again after the first box is closed, and not
        // just once.
        QTRY_VERIFY(reports.Texts().size() >= 2);
        // The client's connection is still pending, as the injected failure kept the real wait
        // from fetching it. The next wait that succeeds finds it.
        injectedPollError = 0;
        QTRY_COMPARE(connects, 1);
        QCOMPARE(reports.MostOpen(), 1);
        for (const QString& text : reports.Texts())
            QCOMPARE(text,
                     QStringLiteral("Windows socket error: Bad file descriptor (%1), on API 'epoll_wait'")
                         .arg(EBADF));
    }
};

VANTREL_SOCKET_TEST_MAIN(TestSocketFailures)
#include "tst_socket_failures.moc"
