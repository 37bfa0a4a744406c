// Rounds of serving, each a Start, a crowd of every kind of client and a Stop, with the figures of
// every round: whatever the clients did, each round ends with the program's descriptors and heap
// where they were before its Start. One short round runs with the other tests; scripts/soak runs
// many long ones, scripts/memcheck one under valgrind. VANTREL_SOAK_ROUNDS and
// VANTREL_SOAK_CLIENTS set the counts.
#include "Crowd.h"
#include "Figures.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "ServerSocket.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

using Mode = ClientPlan::Mode;

/// The kinds of client, in the order a round cycles through them.
constexpr Mode kModes[] = {Mode::ReadAll,   Mode::ResetAfter, Mode::ReadAll,          Mode::CloseAtOnce,
                           Mode::SendFirst, Mode::SlowRead,   Mode::SendWhileReading, Mode::ReadAll};

int Setting(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class ProofSoak : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    void Round(TProofServer& server, int round, int clients) {
        // Each round serves another size, so that one round's copies cannot pass for the next's.
        const int64_t size = (int64_t(4) << 20) + round * 4099;
        const QString file = WritePatternFile(scratch_.filePath(QStringLiteral("soak.bin")), size);
        const QByteArray digest = FileDigest(file);
        const TMark before;
        const int boxesBefore = server.ErrorBoxes().size();
        const auto started = TCrowd::Clock::now();
        QVERIFY(server.Start(file));

        std::vector<ClientPlan> plans;
        const int first = server.LogLines();
        int resets = 0;
        for (int client = 0; client < clients; ++client) {
            ClientPlan plan =
                server.Client(kModes[client % std::size(kModes)], std::chrono::seconds(2 * clients + 60));
            plan.bytes = plan.mode == Mode::ResetAfter ? 64 << 10 : 4096;
            plan.bytesPerSecond = 4 << 20;
            plans.push_back(plan);
            resets += plan.mode == Mode::ResetAfter;
        }
        TCrowd crowd(plans);
        const int timeoutMs = static_cast<int>(plans.front().timeout.count());
        int announced = 0;
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished() && CrowdLogComplete(server, first, resets, announced),
                                 timeoutMs);
        // A round's resets may all fall within the quiet time of the box before them.
        QVERIFY(server.ErrorBoxes().size() <= boxesBefore + resets);
        const std::vector<ClientResult> results = crowd.Results();
        int exact = 0;
        for (int client = 0; client < clients; ++client) {
            const Mode mode = plans[client].mode;
            if (mode == Mode::ResetAfter || mode == Mode::CloseAtOnce) continue;
            QString why;
            QVERIFY2(ReceivedExactly(results[client], size, digest, &why), qPrintable(why));
            ++exact;
        }
        for (const QString& box : server.ErrorBoxes().mid(boxesBefore))
            QVERIFY2(IsResetBox(box), qPrintable(box));
        const int64_t residentServing = ResidentBytes();
        QVERIFY(server.Stop());
        // The lingering closes of the last transfers end on their own; the figures wait for them.
        const bool settled = BackAt(before, 30000);

        const QByteArray prefix = "soak.round_" + QByteArray::number(round) + '.';
        Figure(prefix + "clients", clients, "clients");
        Figure(prefix + "exact", exact, "clients");
        Figure(prefix + "resets", resets, "clients");
        Figure(prefix + "time", MillisecondsBetween(started, TCrowd::Clock::now()), "ms");
        Figure(prefix + "descriptors_after_stop", ProgramDescriptors().size(), "fds");
        Figure(prefix + "heap_growth", (HeapInUse() - before.heap) / 1024.0, "KiB");
        Figure(prefix + "rss_serving", residentServing / 1048576.0, "MiB");
        Figure(prefix + "rss_after_stop", ResidentBytes() / 1048576.0, "MiB");
        QVERIFY2(settled, qPrintable(ChangeSince(before)));
    }

private slots:
    void initTestCase() { CountBrokenPipes(); }

    void roundsEndWhereTheyBegan() {
        const int rounds = Setting("VANTREL_SOAK_ROUNDS", 1);
        const int clients = Setting("VANTREL_SOAK_CLIENTS", 6);
        TProofServer server;
        // What the toolkit opens once for good on the first Start (the file dialog's watchers) is
        // open before the first round counts.
        QVERIFY(server.Start(WritePatternFile(scratch_.filePath(QStringLiteral("first.bin")), 1)));
        QVERIFY(server.Stop());
        for (int round = 1; round <= rounds && !QTest::currentTestFailed(); ++round)
            Round(server, round, clients);
        Figure("soak.rounds", rounds, "rounds");
        Figure("soak.sigpipe_received", BrokenPipes(), "signals");
        Figure("soak.rss_peak", PeakResidentBytes() / 1048576.0, "MiB");
        QCOMPARE(BrokenPipes(), 0);
    }
};

VANTREL_TEST_MAIN(ProofSoak)
#include "tst_soak.moc"
