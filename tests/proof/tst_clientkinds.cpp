// Clients that do not simply read: slow readers beside a fast one, and clients that talk while
// the server only sends. Each receives the exact file and an orderly close.
#include "Crowd.h"
#include "Figures.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "SocketProbes.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Mode = ClientPlan::Mode;

constexpr int kSlowReaders = 5;
constexpr double kSlowRate = 100 * 1024;
constexpr int64_t kSlowFile = 1 << 20;
// Far more than the loopback buffers hold, so that the server closes while the talking client's
// bytes still arrive unread.
constexpr int64_t kTalkFile = 16 << 20;

/// When the log last announced a connection.
ClientResult::Clock::time_point LastAnnouncement(const TProofServer& server) {
    for (int line = server.LogLines() - 1; line >= 0; --line)
        if (server.LogLine(line).startsWith(QStringLiteral("Connection from ")))
            return server.LogTimes()[line];
    return {};
}

} // namespace

class ProofClientKinds : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

private slots:
    void slowReadersDoNotHoldUpAFastOne() {
        const QString file = WritePatternFile(scratch_.filePath(QStringLiteral("slow.bin")), kSlowFile);
        const QByteArray digest = FileDigest(file);
        const double loadMs = LoadMilliseconds(file);
        const double slowReadMs = 1000.0 * kSlowFile / kSlowRate;
        TProofServer server;
        QVERIFY(server.Start(file));

        const auto timeout = std::chrono::milliseconds(
            static_cast<int>(ServingBoundMs(kSlowReaders + 1, loadMs) + 3 * slowReadMs));
        std::vector<ClientPlan> plans;
        for (int reader = 0; reader < kSlowReaders; ++reader) {
            plans.push_back(server.Client(Mode::SlowRead, timeout));
            plans.back().bytesPerSecond = kSlowRate;
        }
        plans.push_back(server.Client(Mode::ReadAll, timeout));
        // All of them are there before the first pause ends, so that every connect handling nests.
        server.Pauses().AtNextPause([&] { QVERIFY(BacklogReaches(server.Port(), int(plans.size()) - 1)); });
        TCrowd crowd(plans);
        QTRY_COMPARE_WITH_TIMEOUT(server.LogLines(), 3 * (kSlowReaders + 1),
                                  static_cast<int>(timeout.count()));
        const std::vector<ClientResult> results = crowd.Results();

        CheckExact(results, kSlowFile, digest);
        if (QTest::currentTestFailed()) return;
        const ClientResult& fast = results.back();
        const double fastEndMs = MillisecondsBetween(crowd.Started(), fast.endAt);
        Figure("clients.fast_reader_end", fastEndMs, "ms");
        Figure("clients.fast_reader_first_byte", MillisecondsBetween(crowd.Started(), fast.firstByteAt),
               "ms");
        Figure("clients.fast_reader_bound", ServingBoundMs(int(plans.size()), loadMs), "ms");
        // Every client's pause comes before the fast one's bytes; its transfer itself waits for
        // nobody: it ends before any slow one does.
        QVERIFY(fast.firstByteAt > LastAnnouncement(server));
        for (int reader = 0; reader < kSlowReaders; ++reader) {
            const ClientResult& slow = results[reader];
            const double readMs = MillisecondsBetween(slow.firstByteAt, slow.endAt);
            Figure("clients.slow_reader_" + QByteArray::number(reader + 1) + "_read_time", readMs, "ms");
            QVERIFY(readMs >= 0.9 * slowReadMs);
            QVERIFY(MillisecondsBetween(crowd.Started(), slow.endAt) > fastEndMs);
        }
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }

    void talkingClientsGetAnOrderlyClose_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("a request before reading") << Mode::SendFirst;
        QTest::newRow("sending all the while it reads") << Mode::SendWhileReading;
    }
    void talkingClientsGetAnOrderlyClose() {
        QFETCH(Mode, mode);
        const QString file = WritePatternFile(scratch_.filePath(QStringLiteral("talk.bin")), kTalkFile);
        const QByteArray digest = FileDigest(file);
        TProofServer server;
        QVERIFY(server.Start(file));

        ClientPlan plan = server.Client(mode);
        plan.bytes = 4096;
        TCrowd crowd({plan});
        QTRY_COMPARE_WITH_TIMEOUT(server.LogLines(), 3, 30000);
        const ClientResult result = crowd.Results()[0];
        QString why;
        QVERIFY2(ReceivedExactly(result, kTalkFile, digest, &why), qPrintable(why));
        Figure(mode == Mode::SendFirst ? "clients.request_first_bytes" : "clients.talking_reader_bytes",
               result.received, "bytes");
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }
};

VANTREL_TEST_MAIN(ProofClientKinds)
#include "tst_clientkinds.moc"
