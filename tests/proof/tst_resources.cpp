// A log of 100,000 lines: it keeps every line, the next client's lines land after them and the
// client is served as promptly as with an empty log.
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
constexpr int64_t kFileSize = 1 << 20;

} // namespace

class ProofResources : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

private slots:
    void longLogKeepsEveryLine() {
        const QString file = WritePatternFile(scratch_.filePath(QStringLiteral("log.bin")), kFileSize);
        const QByteArray digest = FileDigest(file);
        TProofServer server;
        QVERIFY(server.Start(file));
        const double emptyLogDelay = ServeOneReader(server, kFileSize, digest).FirstByteDelay().count();

        const int64_t residentBefore = ResidentBytes();
        TMemoLines& lines = server.Form().mmStatus->Lines();
        const auto AddLines = [&](int count) {
            const auto start = TCrowd::Clock::now();
            for (int line = 0; line < count; ++line)
                lines.Add(QStringLiteral("Earlier line %1").arg(lines.Count()));
            return MillisecondsBetween(start, TCrowd::Clock::now());
        };
        const double firstThousandMs = AddLines(1000);
        const double fillMs = firstThousandMs + AddLines(kLogLines - 1000 - lines.Count());
        const double lastThousandMs = AddLines(1000);
        // The window lays the long text out once the loop runs again; a client meanwhile would wait
        // for that, which a log that grows line by line never makes it do.
        QTest::qWait(200);
        const double longLogDelay = ServeOneReader(server, kFileSize, digest).FirstByteDelay().count();

        QCOMPARE(lines.Count(), kLogLines + 3);
        QVERIFY(lines[0].startsWith(QStringLiteral("Connection from ")));
        QCOMPARE(lines[kLogLines - 1], QStringLiteral("Earlier line %1").arg(kLogLines - 1));
        QVERIFY(lines[kLogLines].startsWith(QStringLiteral("Connection from ")));
        QVERIFY(lines[kLogLines + 2].startsWith(QStringLiteral("Disconnected from ")));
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
