// Peer host names as the resolver files of a private mount namespace give them: /etc/hosts before
// a name server of the test's own, both read for every lookup, every lookup bounded in time, and
// only plain host names shown.
#include "FreePort.h"
#include "LoopbackPeer.h"
#include "ReverseLookup.h"
#include "ServerSocket.h"
#include "SocketTestHost.h"
#include "TestNameServer.h"

#include <QTest>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Reply = TTestNameServer::TReply;

enum class Server { Absent, Silent, NoSuchName, Answers };

/// No lookup may freeze the window longer than this, whatever the name server does.
constexpr auto kLongestFreeze = std::chrono::milliseconds(1000);

constexpr const char* kNoPort53 =
    "the test's name server needs UDP port 53 on loopback (root, or a namespace)";

/// What the connect handler found for a client: RemoteHost once after each of `steps`, and the
/// longest of those lookups.
struct TAsked {
    QStringList names;
    Clock::duration longest{};
};

TAsked AskFromConnect(const QString& from, const std::vector<std::function<void()>>& steps) {
    TServerSocket server;
    server.SetPort(FreePort());
    std::optional<TAsked> asked;
    server.OnClientConnect = [&](QObject*, TCustomWinSocket* socket) {
        TAsked found;
        for (const auto& step : steps) {
            step();
            const Clock::time_point start = Clock::now();
            found.names << socket->RemoteHost();
            found.longest = std::max(found.longest, Clock::now() - start);
        }
        asked = found;
    };
    server.SetActive(true);
    TLoopbackPeer peer(server.Port(), from);
    [&] { QTRY_VERIFY_WITH_TIMEOUT(asked.has_value(), 10000); }();
    return asked.value_or(TAsked{});
}

} // namespace

class TestReverseLookup : public QObject {
    Q_OBJECT

    TPrivateResolver resolver_;

    /// The test's name server at the address /etc/resolv.conf names; null when it cannot listen.
    std::unique_ptr<TTestNameServer> ServeNames(std::map<int, Reply> replies) const {
        auto server = std::make_unique<TTestNameServer>(resolver_.NameServer(), std::move(replies));
        return server->Listening() ? std::move(server) : nullptr;
    }

private slots:
    void init() {
        if (!resolver_.Present()) QSKIP("run through tests/support/private-resolver.sh");
    }

    void peerName_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QByteArray>("hosts");    // the line /etc/hosts gains
        QTest::addColumn<Server>("server");       // what the name server does for every address
        QTest::addColumn<QByteArray>("answered"); // the name it gives
        QTest::addColumn<QString>("shown");
        const QByteArray longest(kLongestHostName, 'n');
        QTest::newRow("named in /etc/hosts, which comes first")
            << "127.0.0.3" << QByteArray("127.0.0.3 hosts-name") << Server::Answers << QByteArray("dns-name")
            << "hosts-name";
        QTest::newRow("answered by the name server")
            << "127.0.0.4" << QByteArray() << Server::Answers << QByteArray("peer.example") << "peer.example";
        QTest::newRow("no such name")
            << "127.0.0.5" << QByteArray() << Server::NoSuchName << QByteArray() << "";
        QTest::newRow("a name server that never answers")
            << "127.0.0.2" << QByteArray() << Server::Silent << QByteArray() << "";
        QTest::newRow("no name server listening")
            << "127.0.0.2" << QByteArray() << Server::Absent << QByteArray() << "";
        QTest::newRow("a line break in the answered name")
            << "127.0.0.6" << QByteArray() << Server::Answers << QByteArray("forged\nline.example") << "";
        QTest::newRow("a name of the longest length")
            << "127.0.0.3"
            << "127.0.0.3 " + longest << Server::Silent << QByteArray() << QString(longest);
        QTest::newRow("a name one byte longer")
            << "127.0.0.3"
            << "127.0.0.3 " + longest + "n" << Server::Silent << QByteArray() << "";
        QTest::newRow("a name that is not UTF-8")
            << "127.0.0.3" << QByteArray("127.0.0.3 bad\xff.example") << Server::Silent << QByteArray() << "";
        QTest::newRow("a direction override in the name")
            << "127.0.0.3" << QString::fromUtf16(u"127.0.0.3 elpmaxe\u202E.evil").toUtf8() << Server::Silent
            << QByteArray() << "";
        QTest::newRow("a name in UTF-8")
            << "127.0.0.3"
            << QByteArray("127.0.0.3 b\xc3\xbc"
                          "cher.example")
            << Server::Silent << QByteArray() << QString::fromUtf16(u"bücher.example");
    }
    void peerName() {
        QFETCH(QString, from);
        QFETCH(QByteArray, hosts);
        QFETCH(Server, server);
        QFETCH(QByteArray, answered);
        QFETCH(QString, shown);
        QVERIFY(resolver_.WriteHosts(hosts.isEmpty() ? QByteArrayList{} : QByteArrayList{hosts}));
        std::map<int, Reply> replies;
        for (int host = 2; host < 8 && server != Server::Silent; ++host)
            replies[host] =
                Reply{server == Server::Answers ? Reply::Kind::Name : Reply::Kind::NoSuchName, answered};
        std::unique_ptr<TTestNameServer> names;
        if (server != Server::Absent && !(names = ServeNames(replies))) QSKIP(kNoPort53);
        const TAsked asked = AskFromConnect(from, {[] {}});
        QCOMPARE(asked.names, QStringList{shown});
        QVERIFY(asked.longest < kLongestFreeze);
        // A name in /etc/hosts is found without asking; anything else asks once, with no retry.
        if (names) QTRY_COMPARE(names->Queries(), hosts.isEmpty() ? 1 : 0);
    }

    // Nothing is kept from one lookup to the next: /etc/hosts rewritten between two lookups of the
    // same connection gives the new name, and a name from the server is asked for every time.
    void everyLookupReadsAfresh() {
        const auto names = ServeNames({{3, Reply{Reply::Kind::Name, "dns-name"}}});
        if (!names) QSKIP(kNoPort53);
        const auto hosts = [this](QByteArrayList lines) {
            return [this, lines] { resolver_.WriteHosts(lines); };
        };
        const TAsked asked =
            AskFromConnect(QStringLiteral("127.0.0.3"), {hosts({"127.0.0.3 first-name"}),
                                                         hosts({"127.0.0.3 second-name"}), hosts({}), [] {}});
        QCOMPARE(asked.names, (QStringList{"first-name", "second-name", "dns-name", "dns-name"}));
        QCOMPARE(names->Queries(), 2);
    }
};

VANTREL_SOCKET_TEST_MAIN(TestReverseLookup)
#include "tst_reverse_lookup.moc"
