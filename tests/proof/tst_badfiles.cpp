// The test file turned bad after Start: gone, a directory, a fifo, unreadable, or shorter than the
// size it claims. Each client gets its box and is let go at once with a reset and no data; the program
// stays alive and listening, and serves the file again once it is back.
#include "Crowd.h"
#include "DroppedCapability.h"
#include "Figures.h"
#include "Label.h"
#include "ProofFiles.h"
#include "ProofServer.h"
#include "ServerSocket.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>
#include <optional>

namespace {

constexpr int64_t kFileSize = 256 << 10;

enum class Spoil { Vanished, Directory, Fifo, Unreadable, ShortRead };

/// A file whose size says more than reading it yields: a kernel attribute file claims a page.
QString ShortReadingFile() {
    for (const char* candidate :
         {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        const QString path = QString::fromLatin1(candidate);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().size() < QFileInfo(path).size()) return path;
    }
    return {};
}

bool Remove(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    return QFile::remove(path) || !QFileInfo::exists(path);
}

} // namespace

class ProofBadFiles : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;
    QString path_;
    QByteArray digest_;

    /// Puts the test file back as it was.
    bool Restore() { return Remove(path_) && WritePatternFile(path_, kFileSize) == path_; }

    bool SpoilFile(Spoil spoil) {
        switch (spoil) {
        case Spoil::Vanished:
            return Remove(path_);
        case Spoil::Directory:
            return Remove(path_) && QDir().mkdir(path_);
        case Spoil::Fifo:
            return Remove(path_) && ::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0;
        case Spoil::Unreadable:
            return QFile::setPermissions(path_, QFileDevice::Permissions());
        case Spoil::ShortRead:
            return Remove(path_) && QFile::link(ShortReadingFile(), path_);
        }
        return false;
    }

private slots:
    void initTestCase() {
        path_ = scratch_.filePath(QStringLiteral("test.bin"));
        QVERIFY(Restore());
        digest_ = FileDigest(path_);
    }
    void init() { QVERIFY(Restore()); }

    void badFileRefusesTheClientAndKeepsListening_data() {
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QString>("box");
        const QString cannotOpen =
            QStringLiteral("Cannot open file %1.").arg(scratch_.filePath(QStringLiteral("test.bin")));
        QTest::newRow("vanished") << Spoil::Vanished << cannotOpen;
        QTest::newRow("a directory") << Spoil::Directory << cannotOpen;
        QTest::newRow("a fifo") << Spoil::Fifo << cannotOpen;
        QTest::newRow("unreadable") << Spoil::Unreadable << cannotOpen;
        QTest::newRow("shorter than its size") << Spoil::ShortRead << QStringLiteral("Stream read error.");
    }
    void badFileRefusesTheClientAndKeepsListening() {
        QFETCH(Spoil, spoil);
        QFETCH(QString, box);
        if (spoil == Spoil::ShortRead && ShortReadingFile().isEmpty())
            QSKIP("no kernel attribute file to read");
        TProofServer server;
        QVERIFY(server.Start(path_));
        QVERIFY(SpoilFile(spoil));
        // As root the permission bits alone would not stop the read.
        std::optional<DroppedCapability> noOverride, noReadSearch;
        if (spoil == Spoil::Unreadable) {
            noOverride.emplace(CAP_DAC_OVERRIDE);
            noReadSearch.emplace(CAP_DAC_READ_SEARCH);
            if (!noOverride->Lacking() || !noReadSearch->Lacking())
                QSKIP("cannot drop the right to read any file");
        }

        const int pausesBefore = server.Pauses().Pauses();
        TCrowd refused({server.Client()});
        QTRY_COMPARE_WITH_TIMEOUT(server.ErrorBoxes().size(), 1, 20000);
        const ClientResult result = refused.Results()[0];
        noOverride.reset();
        noReadSearch.reset();
        QCOMPARE(server.ErrorBoxes(), QStringList{box});
        QVERIFY2(result.reset && !result.orderlyEnd && result.received == 0, qPrintable(result.error));
        const double refusedMs = MillisecondsBetween(result.connectedAt, result.endAt);
        Figure("bad_files." + QByteArray(QTest::currentDataTag()).replace(' ', '_') + ".refused_after",
               refusedMs, "ms");
        QCOMPARE(server.Pauses().Pauses(), pausesBefore); // no pause for a client that cannot be served
        QCOMPARE(server.LogLines(), 0);
        QCOMPARE(server.Form().Label1->Caption(), QStringLiteral("Disconected"));
        QCOMPARE(server.Form().ServerSocket1->ActiveConnections(), 0);

        QVERIFY(Restore());
        ServeOneReader(server, kFileSize, digest_);
        QCOMPARE(server.ErrorBoxes().size(), 1);
    }
};

VANTREL_TEST_MAIN(ProofBadFiles)
#include "tst_badfiles.moc"
