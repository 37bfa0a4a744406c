// Peer host names as the resolver files of a private mount namespace give them: /etc/hosts before
// a name server of the test's own, lookups that run in the event loop and end at their deadline,
// each question asked taking the newest answer, and only forward-confirmed, visible names shown.
#include "FreePort.h"
#include "LoopbackPeer.h"
#include "ReverseLookup.h"
#include "ServerSocket.h"
#include "SocketLoop.h"
#include "SocketTestHost.h"
#include "TestNameServer.h"
#include "TrustedHostName.h"

#include <QTest>

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Reply = TTestNameServer::TReply;

enum class Server { Absent, Silent, NoSuchName, Answers };

/// No lookup may freeze the window longer than this, whatever the name server does: its two
/// deadlines and room for a busy machine, well below the 5 s that c-ares or the C library would wait.
constexpr auto kLongestFreeze = 2 * kReverseLookupDeadline + std::chrono::milliseconds(1500);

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
        QTest::addColumn<int>("forwardHost");     // the name's address, as TReply has it
        QTest::addColumn<QString>("shown");
        const QByteArray longest(kLongestHostName, 'n');
        const auto hostsName = [](const char16_t* name) {
            return "127.0.0.3 " + QString::fromUtf16(name).toUtf8();
        };
        QTest::newRow("named in /etc/hosts, which comes first")
            << "127.0.0.3" << QByteArray("127.0.0.3 hosts-name") << Server::Answers << QByteArray("dns-name")
            << 0 << "hosts-name";
        QTest::newRow("answered by the name server") << "127.0.0.4" << QByteArray() << Server::Answers
                                                     << QByteArray("peer.example") << 0 << "peer.example";
        QTest::newRow("answered, but the name's address is another")
            << "127.0.0.4" << QByteArray() << Server::Answers << QByteArray("peer.example") << 9 << "";
        QTest::newRow("answered, but the name's address never comes")
            << "127.0.0.4" << QByteArray() << Server::Answers << QByteArray("peer.example") << -1 << "";
        QTest::newRow("answered with an address")
            << "127.0.0.4" << QByteArray() << Server::Answers << QByteArray("10.9.8.7") << 0 << "";
        QTest::newRow("answered with a blank in the name")
            << "127.0.0.4" << QByteArray() << Server::Answers << QByteArray("two words.example") << 0 << "";
        QTest::newRow("no such name")
            << "127.0.0.5" << QByteArray() << Server::NoSuchName << QByteArray() << 0 << "";
        QTest::newRow("a name server that never answers")
            << "127.0.0.2" << QByteArray() << Server::Silent << QByteArray() << 0 << "";
        QTest::newRow("no name server listening")
            << "127.0.0.2" << QByteArray() << Server::Absent << QByteArray() << 0 << "";
        QTest::newRow("a line break in the answered name") << "127.0.0.6" << QByteArray() << Server::Answers
                                                           << QByteArray("forged\nline.example") << 0 << "";
        QTest::newRow("a name of the longest length")
            << "127.0.0.3"
            << "127.0.0.3 " + longest << Server::Silent << QByteArray() << 0 << QString(longest);
        QTest::newRow("a name one byte longer")
            << "127.0.0.3"
            << "127.0.0.3 " + longest + "n" << Server::Silent << QByteArray() << 0 << "";
        QTest::newRow("a name that is not UTF-8") << "127.0.0.3" << QByteArray("127.0.0.3 bad\xff.example")
                                                  << Server::Silent << QByteArray() << 0 << "";
        QTest::newRow("a name in UTF-8") << "127.0.0.3" << hostsName(u"b\u00fccher.example") << Server::Silent
                                         << QByteArray() << 0 << QString::fromUtf16(u"b\u00fccher.example");
        QTest::newRow("a name with one combining mark on a letter")
            << "127.0.0.3" << hostsName(u"cafe\u0301.example") << Server::Silent << QByteArray() << 0
            << QString::fromUtf16(u"cafe\u0301.example");
        // Each of these shows as blank or as something else than its bytes: "evil - 10.9.9.9" and
        // the like would read as another peer.
        const std::pair<const char*, const char16_t*> unseen[] = {
            {"a direction override", u"elpmaxe\u202E.evil"},
            {"a braille blank", u"evil\u2800-\u280010.9.9.9"},
            {"a Hangul choseong filler", u"\u115F"},
            {"a Hangul filler", u"evil\u3164\u3164"},
            {"a variation selector", u"evil\uFE0F.example"},
            {"a run of combining marks", u"evil\u0301\u0302\u0303\u0304.example"},
            {"a combining mark with no base", u"\u0301evil.example"},
            {"an ideographic space", u"evil\u3000.example"},
        };
        for (const auto& [what, name] : unseen)
            QTest::newRow(qPrintable(QStringLiteral("%1 in the name").arg(what)))
                << "127.0.0.3" << hostsName(name) << Server::Silent << QByteArray() << 0 << "";
    }
    void peerName() {
        QFETCH(QString, from);
        QFETCH(QByteArray, hosts);
        QFETCH(Server, server);
        QFETCH(QByteArray, answered);
        QFETCH(int, forwardHost);
        QFETCH(QString, shown);
        QVERIFY(resolver_.WriteHosts(hosts.isEmpty() ? QByteArrayList{} : QByteArrayList{hosts}));
        std::map<int, Reply> replies;
        if (server != Server::Silent)
            replies[from.section('.', 3).toInt()] =
                Reply{server == Server::Answers ? Reply::Kind::Name : Reply::Kind::NoSuchName, answered,
                      forwardHost};
        std::unique_ptr<TTestNameServer> names;
        if (server != Server::Absent && !(names = ServeNames(replies))) QSKIP(kNoPort53);
        const TAsked asked = AskFromConnect(from, {[] {}});
        QCOMPARE(asked.names, QStringList{shown});
        QVERIFY(asked.longest < kLongestFreeze);
        // A name in /etc/hosts, and its confirmation, are found without asking.
        if (names && !hosts.isEmpty()) QCOMPARE(names->Queries(), 0);
        if (names && hosts.isEmpty()) QTRY_VERIFY(names->Queries() > 0);
    }

    // A lookup that nobody waits for ends at its deadline in the event loop, and one that a line
    // waits for ends there too: the deadline is the one bound, neither shorter nor c-ares's own.
    void aSilentServerMeetsTheDeadline() {
        const auto silent = ServeNames({});
        if (!silent) QSKIP(kNoPort53);
        QVERIFY(resolver_.WriteHosts({}));
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = htonl(0x7f000002);
        const std::shared_ptr<TSocketLoop> loop = TSocketLoop::Instance();
        const Clock::time_point start = Clock::now();
        TReverseLookup unwaited(loop->Poller(), peer);
        QTRY_VERIFY_WITH_TIMEOUT(unwaited.Done(), 10000);
        const Clock::duration loopEnded = Clock::now() - start;
        const Clock::time_point waitStart = Clock::now();
        TReverseLookup waited(loop->Poller(), peer);
        waited.Wait();
        const Clock::duration waitEnded = Clock::now() - waitStart;
        for (const Clock::duration took : {loopEnded, waitEnded}) {
            QVERIFY(took >= kReverseLookupDeadline);
            QVERIFY(took < kLongestFreeze);
        }
        QVERIFY(unwaited.Name().isEmpty() && waited.Done() && waited.Name().isEmpty());
    }

    // Each question takes the newest answer completed, and the next lookup starts on the loop's next
    // turn: a line's name is at most one question old, a lookup is never started by a question that
    // the loop does not follow (the close after the disconnect line), and a lookup still running
    // holds no question that has an answer (the name server here never answers, so waiting would
    // have given an empty name).
    void eachQuestionTakesTheNewestAnswer() {
        const auto silent = ServeNames({});
        if (!silent) QSKIP(kNoPort53);
        QVERIFY(resolver_.WriteHosts({"127.0.0.3 first-name"}));
        // /etc/hosts rewritten, then one turn of the loop, in which the next lookup starts.
        const auto rewriteThenTurn = [this](QByteArrayList lines) {
            return [this, lines] {
                resolver_.WriteHosts(lines);
                QCoreApplication::processEvents();
            };
        };
        const TAsked asked = AskFromConnect(QStringLiteral("127.0.0.3"),
                                            {[] {}, rewriteThenTurn({"127.0.0.3 second-name"}),
                                             rewriteThenTurn({}), [] { QCoreApplication::processEvents(); }});
        QCOMPARE(asked.names, (QStringList{"first-name", "second-name", "second-name", "second-name"}));
    }
};

VANTREL_SOCKET_TEST_MAIN(TestReverseLookup)
#include "tst_reverse_lookup.moc"
