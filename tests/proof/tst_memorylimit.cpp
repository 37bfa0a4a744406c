// A test file larger than the memory the program may use gives the out-of-memory box and its client a reset,
// not a killed process, and a file that fits is served before and after; one that fits once serves two
// clients; the memory available follows the group's limit when it changes. Run only by memory_limit.sh,
// inside a memory control group with a hard limit, so that a failure costs this process and nothing else.
#include "AvailableMemory.h"
#include "Crowd.h"
#include "Figures.h"
#include "KernelFile.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "TestMain.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int64_t kFits = 32 << 20;
constexpr int64_t kBeyond = 256 << 20;

int64_t MemAvailable() {
    return TKernelFile("/proc/meminfo").Value("MemAvailable:").value_or(0) * 1024;
}

/// Writes `bytes` as the hard limit of the group that memory_limit.sh made for this test.
bool SetGroupLimit(int64_t bytes) {
    const QString group = qEnvironmentVariable("VANTREL_MEMORY_GROUP");
    QFile limit(group + (QFile::exists(group + "/memory.max") ? "/memory.max" : "/memory.limit_in_bytes"));
    return limit.open(QIODevice::WriteOnly) && limit.write(QByteArray::number(bytes)) > 0 && limit.flush();
}

} // namespace

class ProofMemoryLimit : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    int64_t limit_ = 0;

private slots:
    void initTestCase() {
        limit_ = qgetenv("VANTREL_MEMORY_LIMIT").toLongLong();
        if (limit_ <= 0) QFAIL("runs only inside the memory limit that memory_limit.sh sets");
        Figure("memory.group_limit", limit_ / 1048576.0, "MiB");
        Figure("memory.mem_available", MemAvailable() / 1048576.0, "MiB");
    }

    // The groups are found at the first call and their limits read at every one: a limit lowered
    // and raised again between calls is seen each time. First, while the group's usage is small.
    void changedGroupLimitIsSeenAtTheNextCall() {
        QVERIFY(AvailableMemory() <= limit_);
        const auto restore = qScopeGuard([this] { SetGroupLimit(limit_); });
        QVERIFY(SetGroupLimit(limit_ / 2));
        QVERIFY(AvailableMemory() <= limit_ / 2);
        QVERIFY(SetGroupLimit(limit_));
        QVERIFY(AvailableMemory() > limit_ / 2);
    }

    void fileBeyondTheMemoryGivesTheBox_data() {
        QTest::addColumn<int64_t>("size");
        QTest::newRow("beyond the group limit") << limit_ + kBeyond;
        QTest::newRow("beyond the memory available") << MemAvailable() + kBeyond;
    }
    void fileBeyondTheMemoryGivesTheBox() {
        QFETCH(int64_t, size);
        const QString path = scratch_.filePath(QStringLiteral("test.bin"));
        QVERIFY(!WritePatternFile(path, kFits).isEmpty());
        TProofServer server;
        QVERIFY(server.Start(path));
        ServeOneReader(server, kFits, FileDigest(path));

        QFile file(path);
        QVERIFY(file.resize(size)); // sparse: it costs the disk nothing
        TCrowd refused({server.Client()});
        QTRY_COMPARE_WITH_TIMEOUT(server.ErrorBoxes().size(), 1, 30000);
        const ClientResult result = refused.Results()[0];
        QCOMPARE(server.ErrorBoxes(), QStringList{"Out of memory while expanding memory stream."});
        QVERIFY2(result.reset && !result.orderlyEnd && result.received == 0, qPrintable(result.error));
        QCOMPARE(server.LogLines(), 3);
        Figure("memory." + QByteArray(QTest::currentDataTag()).replace(' ', '_') + ".file_size",
               size / 1048576.0, "MiB");
        Figure("memory." + QByteArray(QTest::currentDataTag()).replace(' ', '_') + ".rss_peak",
               PeakResidentBytes() / 1048576.0, "MiB");

        QVERIFY(!WritePatternFile(path, kFits).isEmpty());
        ServeOneReader(server, kFits, FileDigest(path));
    }

    // Two clients together of a file that fits in the memory once but not twice: the second shares
    // the first one's copy instead of getting the out-of-memory box.
    void fileThatFitsOnceServesTwoClientsTogether() {
        const int64_t size = limit_ * 3 / 8;
        const QString path = scratch_.filePath(QStringLiteral("once.bin"));
        QVERIFY(!WritePatternFile(path, size).isEmpty());
        const QByteArray digest = FileDigest(path);
        TProofServer server;
        QVERIFY(server.Start(path));
        TCrowd crowd({server.Client(), server.Client()});
        QTRY_VERIFY_WITH_TIMEOUT(server.LogLines() == 6 || !server.ErrorBoxes().isEmpty(), 30000);
        const std::vector<ClientResult> results = crowd.Results();
        Figure("memory.fits_once.file_size", size / 1048576.0, "MiB");
        Figure("memory.fits_once.rss_peak", PeakResidentBytes() / 1048576.0, "MiB");
        QCOMPARE(server.ErrorBoxes(), QStringList());
        CheckExact(results, size, digest);
    }
};

VANTREL_TEST_MAIN(ProofMemoryLimit)
#include "tst_memorylimit.moc"
