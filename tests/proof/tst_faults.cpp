// Fifty clients, every other one misbehaving (a reset in mid-transfer or a close during the pause):
// the others receive the exact file, each reset gives its one error box, no signal reaches the
// program, and after Stop its descriptors and heap are back where they were before Start.
#include "Crowd.h"
#include "Figures.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "ServerSocket.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kClients = 50;
// Larger than what the loopback buffers take before a client that has read 64 KiB resets, so that
// every reset meets a transfer still pending.
constexpr int64_t kFileSize = 8 << 20;
constexpr int64_t kResetAfter = 64 << 10;

using Mode = ClientPlan::Mode;

Mode ModeOf(int client) {
    if (client % 2 == 0) return Mode::ReadAll;
    return client % 4 == 1 ? Mode::ResetAfter : Mode::CloseAtOnce;
}

} // namespace

class ProofFaults : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    QString file_;
    QByteArray digest_;

private slots:
    void initTestCase() {
        CountBrokenPipes();
        file_ = WritePatternFile(scratch_.filePath(QStringLiteral("faults.bin")), kFileSize);
        digest_ = FileDigest(file_);
    }

    void misbehavingClientsHarmNobodyElse() {
        TProofServer server;
        WarmUp(server, file_, kFileSize, digest_);
        if (QTest::currentTestFailed()) return;
        const TMark before;
        const int allDescriptorsBefore = OpenDescriptors().size();
        const int64_t residentBefore = ResidentBytes();
        const int linesBefore = server.LogLines();

        QVERIFY(server.Start(file_));
        std::vector<ClientPlan> plans;
        int wellBehaved = 0, resets = 0, closers = 0;
        for (int client = 0; client < kClients; ++client) {
            const Mode mode = ModeOf(client);
            plans.push_back(server.Client(mode, std::chrono::seconds(kClients * 2 + 60)));
            plans.back().bytes = kResetAfter;
            (mode == Mode::ReadAll ? wellBehaved : mode == Mode::ResetAfter ? resets : closers)++;
        }
        TCrowd crowd(plans);
        const int timeoutMs = static_cast<int>(plans.front().timeout.count());
        int announced = 0;
        QTRY_VERIFY_WITH_TIMEOUT(crowd.Finished() && CrowdLogComplete(server, linesBefore, resets, announced),
                                 timeoutMs);
        // A closer that had gone before its turn was never announced.
        QVERIFY(announced >= wellBehaved + resets && announced <= kClients);
        // Resets are shown, but one box of a text at a time and again only after its quiet time.
        QTRY_VERIFY_WITH_TIMEOUT(!server.ErrorBoxes().isEmpty(), 10000);
        QVERIFY(server.ErrorBoxes().size() <= resets);
        const std::vector<ClientResult> results = crowd.Results();
        const auto servedAt = TCrowd::Clock::now();

        for (int client = 0; client < kClients; ++client) {
            const ClientResult& result = results[client];
            QVERIFY2(result.connected, qPrintable(result.error));
            QString why;
            if (ModeOf(client) == Mode::ReadAll)
                QVERIFY2(ReceivedExactly(result, kFileSize, digest_, &why), qPrintable(why));
            if (ModeOf(client) == Mode::ResetAfter) QCOMPARE(result.received, kResetAfter);
        }
        const QStringList boxes = server.ErrorBoxes();
        for (const QString& box : boxes)
            QVERIFY2(IsResetBox(box), qPrintable(box));
        // The reset connections keep their places until Stop; their descriptors and copies are gone.
        QCOMPARE(server.Form().ServerSocket1->ActiveConnections(), resets);
        const int64_t residentServing = ResidentBytes();
        ServeOneReader(server, kFileSize, digest_); // still listening after all that
        QCOMPARE(server.OtherModals().size(), 4);   // the two Starts' port and file dialogs, nothing else

        QVERIFY(server.Stop());
        // The lingering closes of the last transfers end on their own; the figures wait for them.
        const bool settled = BackAt(before, 30000);

        Figure("faults.clients", kClients, "clients");
        Figure("faults.well_behaved_exact", wellBehaved, "clients");
        Figure("faults.resets", resets, "clients");
        Figure("faults.closers", closers, "clients");
        Figure("faults.closers_announced", announced - wellBehaved - resets, "clients");
        Figure("faults.error_boxes", boxes.size(), "boxes");
        Figure("faults.serving_time", MillisecondsBetween(crowd.Started(), servedAt), "ms");
        Figure("faults.sigpipe_received", BrokenPipes(), "signals");
        Figure("faults.descriptors_before_start", before.descriptors.size(), "fds");
        Figure("faults.descriptors_after_stop", ProgramDescriptors().size(), "fds");
        Figure("faults.all_descriptors_before_start", allDescriptorsBefore, "fds");
        Figure("faults.all_descriptors_after_stop", OpenDescriptors().size(), "fds");
        Figure("faults.heap_before_start", before.heap / 1024.0, "KiB");
        Figure("faults.heap_after_stop", HeapInUse() / 1024.0, "KiB");
        Figure("faults.rss_before_start", residentBefore / 1048576.0, "MiB");
        Figure("faults.rss_with_resets_held", residentServing / 1048576.0, "MiB");
        Figure("faults.rss_after_stop", ResidentBytes() / 1048576.0, "MiB");
        Figure("faults.rss_peak", PeakResidentBytes() / 1048576.0, "MiB");
        QVERIFY2(settled, qPrintable(ChangeSince(before)));
        QCOMPARE(BrokenPipes(), 0);
    }
};

VANTREL_TEST_MAIN(ProofFaults)
#include "tst_faults.moc"
