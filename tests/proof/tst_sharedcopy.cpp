// Clients of one unchanged file share one copy of it. Twenty at the same moment each receive the
// exact file while the program's resident set grows by at most one copy, 64 MiB and 1 MiB a client
// (twenty copies before); and when Stop or the end of the window lets go of connections that still
// share a copy, heap and descriptors are back where they were.
#include "Crowd.h"
#include "Figures.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "ServerSocket.h"
#include "SocketProbes.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr int kClients = 20;
constexpr int kHolders = 3;
constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kFileSize = 64 * kMiB;

/// Starts the peak resident set afresh from the current one.
bool ResetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

/// What a process may hold at its peak beyond what it held before, serving `clients` of one file.
int64_t ResidentBound(int clients) {
    return kFileSize + 64 * kMiB + clients * kMiB;
}

/// Waits until the program is back at `mark`; prints the figures of `name`.
bool BackWithFigures(const TMark& mark, const QByteArray& name) {
    const bool settled = BackAt(mark, 30000);
    Figure(name + ".descriptors_before", mark.descriptors.size(), "fds");
    Figure(name + ".descriptors_after", ProgramDescriptors().size(), "fds");
    Figure(name + ".heap_growth_after", (HeapInUse() - mark.heap) / 1024.0, "KiB");
    if (!settled) qWarning("%s", qPrintable(ChangeSince(mark)));
    return settled;
}

} // namespace

class ProofSharedCopy : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    QString file_;
    QByteArray digest_;

    /// Starts `kHolders` slow readers, which keep their connections and so the copy, and waits
    /// until all have been handed their copy; the heap then holds it once.
    std::unique_ptr<TCrowd> HoldSharedCopy(TProofServer& server, const TMark& mark, const QByteArray& name) {
        const int lines = server.LogLines() + 2 * kHolders;
        ClientPlan slow = server.Client(ClientPlan::Mode::SlowRead, std::chrono::seconds(120));
        slow.bytesPerSecond = 1 << 20;
        auto crowd = std::make_unique<TCrowd>(std::vector<ClientPlan>(kHolders, slow));
        [&] { QTRY_COMPARE_WITH_TIMEOUT(server.LogLines(), lines, 30000); }();
        // The hand-overs follow the last line at once, and each leaves bytes the slow reader has yet to take.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(SendingConnections(server.Port()), kHolders, 30000); }();
        const int64_t held = HeapInUse() - mark.heap;
        Figure(name + ".heap_growth_while_held", held / double(kMiB), "MiB");
        [&] {
            QCOMPARE(server.Form().ServerSocket1->ActiveConnections(), kHolders);
            // Once, not twice; what else the program held at the mark and gave back since (log
            // lines, a pump's buffers) may take up to 1 MiB off the copy's share, more on a busy machine.
            QVERIFY2(held >= kFileSize - kMiB && held < 2 * kFileSize,
                     "the connections do not share one copy");
        }();
        return crowd;
    }

private slots:
    void initTestCase() {
        file_ = WritePatternFile(scratch_.filePath(QStringLiteral("shared.bin")), kFileSize);
        digest_ = FileDigest(file_);
    }

    void clientsTogetherShareOneCopy() {
        TProofServer server;
        WarmUp(server, file_, kFileSize, digest_);
        QVERIFY(server.Start(file_));
        const double loadMs = LoadMilliseconds(file_);
        const auto timeout =
            std::chrono::milliseconds(static_cast<int>(ServingBoundMs(kClients, loadMs)) + 30000);
        const int64_t residentBefore = ResidentBytes();
        QVERIFY(ResetPeakResident());
        TCrowd crowd(std::vector<ClientPlan>(kClients, server.Client(ClientPlan::Mode::ReadAll, timeout)));
        QTRY_COMPARE_WITH_TIMEOUT(server.LogLines(), 3 * (kClients + 1), static_cast<int>(timeout.count()));
        const std::vector<ClientResult> results = crowd.Results();
        const int64_t peakGrowth = PeakResidentBytes() - residentBefore;

        Figure("shared.clients", kClients, "clients");
        Figure("shared.file_size", kFileSize / double(kMiB), "MiB");
        Figure("shared.rss_before", residentBefore / double(kMiB), "MiB");
        Figure("shared.rss_peak_growth", peakGrowth / double(kMiB), "MiB");
        Figure("shared.rss_peak_growth_bound", ResidentBound(kClients) / double(kMiB), "MiB");
        Figure("shared.copies_of_one_each", kClients * kFileSize / double(kMiB), "MiB");
        CheckExact(results, kFileSize, digest_);
        if (QTest::currentTestFailed()) return;
        QVERIFY(peakGrowth <= ResidentBound(kClients));
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }

    void stopLetsGoOfASharedCopy() {
        TProofServer server;
        WarmUp(server, file_, kFileSize, digest_);
        const TMark before;
        QVERIFY(server.Start(file_));
        const std::unique_ptr<TCrowd> holders = HoldSharedCopy(server, before, "shared.stop");
        QVERIFY(server.Stop());
        for (const ClientResult& result : holders->Results())
            QVERIFY2(result.orderlyEnd && result.received < kFileSize, qPrintable(result.error));
        QVERIFY(BackWithFigures(before, "shared.stop"));
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }

    void programEndLetsGoOfASharedCopy() {
        std::optional<TProofServer> server(std::in_place);
        WarmUp(*server, file_, kFileSize, digest_);
        server.reset();
        const TMark before;
        server.emplace();
        QVERIFY(server->Start(file_));
        const std::unique_ptr<TCrowd> holders = HoldSharedCopy(*server, before, "shared.end");
        QCOMPARE(server->ErrorBoxes(), QStringList());
        server.reset();
        for (const ClientResult& result : holders->Results())
            QVERIFY2(result.orderlyEnd && result.received < kFileSize, qPrintable(result.error));
        QVERIFY(BackWithFigures(before, "shared.end"));
    }
};

VANTREL_TEST_MAIN(ProofSharedCopy)
#include "tst_sharedcopy.moc"
