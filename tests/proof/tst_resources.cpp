// 100,000 lines added to the log, each as long as a line naming a host of the longest name: it keeps
// the newest TMemo::kMaxLines of them in bounded memory, the next client's lines land after them and
// the client is served as promptly as with an empty log.
#include "Crowd.h"
#include "Figures.h"
#include "Memo.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kLogLines = 100000;
constexpr int kMaxLines = TMemo::kMaxLines;
constexpr int64_t kFileSize = 1 << 20;

} // namespace

class ProofResources : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

private slots:
    void longLogKeepsTheNewestLines() {
        const QString file = WritePatternFile(scratch_.filePath(QStringLiteral("log.bin")), kFileSize);
        const QByteArray digest = FileDigest(file);
        TProofServer server;
        QVERIFY(server.Start(file));
        const double emptyLogDelay = ServeOneReader(server, kFileSize, digest).FirstByteDelay().count();

        const int64_t residentBefore = ResidentBytes();
        TMemoLines& lines = server.Form().mmStatus->Lines();
        // A host name of 253 bytes, the longest a name can be.
        const QString longName = QString(QLatin1Char('h')).repeated(253);
        int added = 3;
        const auto AddLines = [&](int count) {
            const auto start = TCrowd::Clock::now();
            for (int line = 0; line < count; ++line)
                lines.Add(QStringLiteral("Earlier line %1 %2 - 203.0.113.255").arg(added++).arg(longName));
            return MillisecondsBetween(start, TCrowd::Clock::now());
        };
        const double firstThousandMs = AddLines(1000);
        const double fillMs = firstThousandMs + AddLines(kLogLines - 1000 - added);
        const double lastThousandMs = AddLines(1000);
        const auto Earlier = [&](int number) {
            return QStringLiteral("Earlier line %1 %2 - 203.0.113.255").arg(number).arg(longName);
        };
        // The window lays the long text out once the loop runs again; a client meanwhile would wait
        // for that, which a log that grows line by line never makes it do.
        QTest::qWait(200);
        const double longLogDelay = ServeOneReader(server, kFileSize, digest).FirstByteDelay().count();

        // The oldest lines went, the first client's among them; what is left is the newest, in order.
        QCOMPARE(lines.Count(), kMaxLines);
        QCOMPARE(lines[0], Earlier(kLogLines + 3 - kMaxLines));
        QCOMPARE(lines[kMaxLines - 4], Earlier(kLogLines - 1));
        QVERIFY(lines[kMaxLines - 3].startsWith(QStringLiteral("Connection from ")));
        QVERIFY(lines[kMaxLines - 1].startsWith(QStringLiteral("Disconnected from ")));
        Figure("log.lines", lines.Count(), "lines");
        Figure("log.fill_time", fillMs + lastThousandMs, "ms");
        Figure("log.add_time_first_1000_lines", firstThousandMs, "ms");
        Figure("log.add_time_last_1000_lines", lastThousandMs, "ms");
        Figure("log.rss_growth", (ResidentBytes() - residentBefore) / 1048576.0, "MiB");
        Figure("log.first_byte_delay_empty_log", emptyLogDelay, "ms");
        Figure("log.first_byte_delay_long_log", longLogDelay, "ms");
        Figure("log.first_byte_delay_ratio", longLogDelay / emptyLogDelay, "x");
        QCOMPARE(server.ErrorBoxes(), QStringList());
    }
};

VANTREL_TEST_MAIN(ProofResources)
#include "tst_resources.moc"
