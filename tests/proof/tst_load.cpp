// Twenty clients at the same moment, four times a backlog of 5 (which on Linux stranded some of
// them): every one is let in and receives the exact file, and the connections are announced one
// pause after another.
#include "Crowd.h"
#include "Figures.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kClients = 4 * 5;
constexpr int64_t kFileSize = 1 << 20;

} // namespace

class ProofLoad : public QObject {
    Q_OBJECT
private slots:
    void clientsBeyondTheBacklogAllReceiveTheFile() {
        QTemporaryDir scratch;
        const QString file = WritePatternFile(scratch.filePath(QStringLiteral("load.bin")), kFileSize);
        const QByteArray digest = FileDigest(file);
        const double loadMs = LoadMilliseconds(file);

        TProofServer server;
        QVERIFY(server.Start(file));
        const auto timeout =
            std::chrono::milliseconds(static_cast<int>(ServingBoundMs(kClients, loadMs)) + 30000);
        const std::vector<ClientPlan> plans(kClients, server.Client(ClientPlan::Mode::ReadAll, timeout));
        TCrowd crowd(plans);
        QTRY_COMPARE_WITH_TIMEOUT(server.LogLines(), 3 * kClients, static_cast<int>(timeout.count()));
        const std::vector<ClientResult> results = crowd.Results();

        std::vector<double> firstBytes;
        for (const ClientResult& result : results) {
            QString why;
            QVERIFY2(ReceivedExactly(result, kFileSize, digest, &why), qPrintable(why));
            QVERIFY2(result.FirstByteDelay() >= std::chrono::milliseconds(1000),
                     qPrintable(QString::number(result.FirstByteDelay().count())));
            firstBytes.push_back(MillisecondsBetween(crowd.Started(), result.firstByteAt));
        }
        std::sort(firstBytes.begin(), firstBytes.end());

        // The k-th announcement follows the k-th pause, however the pauses nest: no client waits
        // for a pause not its own. The bytes follow once the innermost connect handling has
        // handed its copy over.
        QCOMPARE(server.LogTimes().size(), size_t(server.LogLines()));
        std::vector<double> announced;
        for (int line = 0; line < server.LogLines(); ++line) {
            if (!server.LogLine(line).startsWith(QStringLiteral("Connection from "))) continue;
            announced.push_back(MillisecondsBetween(crowd.Started(), server.LogTimes()[line]));
            QCOMPARE(server.LogPauses()[line], int(announced.size()));
        }
        QCOMPARE(int(announced.size()), kClients);

        Figure("load.clients", kClients, "clients");
        Figure("load.file_load_time", loadMs, "ms");
        for (int k = 1; k <= kClients; ++k) {
            Figure("load.announced_" + QByteArray::number(k), announced[k - 1], "ms");
            Figure("load.first_byte_" + QByteArray::number(k), firstBytes[k - 1], "ms");
        }
        Figure("load.last_first_byte_bound", ServingBoundMs(kClients, loadMs), "ms");
        Figure("load.log_lines", server.LogLines(), "lines");
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }
};

VANTREL_TEST_MAIN(ProofLoad)
#include "tst_load.moc"
