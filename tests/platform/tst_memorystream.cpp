#include "DroppedCapability.h"
#include "Exceptions.h"
#include "MemoryStream.h"
#include "ProcessProbes.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <optional>

namespace {

QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

/// A file of `size` bytes that takes no room on disk; `tail` is written at its end.
QString SparseFile(const QTemporaryDir& dir, int64_t size, const QByteArray& tail = {}) {
    const QString path = dir.filePath(QStringLiteral("sparse"));
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (::ftruncate(fd, size) != 0 ||
        ::pwrite(fd, tail.constData(), static_cast<size_t>(tail.size()), size - tail.size()) != tail.size())
        qFatal("cannot make a sparse file of %lld bytes", static_cast<long long>(size));
    ::close(fd);
    return path;
}

QByteArray ContentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The type and message of what loading `path` raises; empty when it raises nothing.
QString FailureOfLoading(TMemoryStream& stream, const QString& path) {
    try {
        stream.LoadFromFile(path);
    } catch (const EFOpenError& failure) {
        return "EFOpenError: " + failure.Message();
    } catch (const EReadError& failure) {
        return "EReadError: " + failure.Message();
    } catch (const EOutOfMemory& failure) {
        return "EOutOfMemory: " + failure.Message();
    }
    return {};
}

QByteArray ReadInPieces(TStream& stream, int64_t piece) {
    QByteArray all;
    QByteArray buffer(piece, Qt::Uninitialized);
    while (const int64_t got = stream.Read(buffer.data(), piece))
        all.append(buffer.constData(), got);
    return all;
}

} // namespace

class TestMemoryStream : public QObject {
    Q_OBJECT
public:
    enum Refusal { Missing, Folder, Fifo, Unreadable, LargerThanMemory, ShorterThanItsSize };
    Q_ENUM(Refusal)

private slots:
    void loadsTheWholeFile_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("empty") << qsizetype(0);
        QTest::newRow("one byte") << qsizetype(1);
        QTest::newRow("pieces and a rest") << qsizetype(3 * 4096 + 7);
        QTest::newRow("4 MiB") << qsizetype(4 * 1024 * 1024);
    }
    void loadsTheWholeFile() {
        QFETCH(qsizetype, size);
        QTemporaryDir dir;
        const QByteArray content = Pattern(size);
        TMemoryStream stream;
        stream.LoadFromFile(WriteFile(dir, "file", content));
        QCOMPARE(stream.Size(), size);
        QCOMPARE(stream.Position(), 0);
        QVERIFY(QByteArray(stream.Memory(), size) == content);
        QVERIFY(ReadInPieces(stream, 4096) == content);
        QCOMPARE(stream.Position(), size);
        stream.SetPosition(size / 2);
        QVERIFY(ReadInPieces(stream, 1000) == content.mid(size / 2));
        stream.SetPosition(size + 10);
        char byte;
        QCOMPARE(stream.Read(&byte, 1), 0);
    }

    void refusals_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("failure"); // %1: the path
        const QString cannotOpen = QStringLiteral("EFOpenError: Cannot open file %1");
        QTest::newRow("missing file") << Missing << cannotOpen;
        QTest::newRow("folder") << Folder << cannotOpen;
        QTest::newRow("fifo, which would block") << Fifo << cannotOpen;
        QTest::newRow("file without read permission") << Unreadable << cannotOpen;
        QTest::newRow("larger than the memory available")
            << LargerThanMemory
            << QStringLiteral("EOutOfMemory: Out of memory while expanding memory stream");
        QTest::newRow("fewer bytes than its size")
            << ShorterThanItsSize << QStringLiteral("EReadError: Stream read error");
    }
    void refusals() {
        QFETCH(Refusal, refusal);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QByteArray kept = Pattern(100);
        TMemoryStream stream;
        stream.LoadFromFile(WriteFile(dir, "kept", kept));
        stream.SetPosition(10);

        QString path = dir.filePath(QStringLiteral("refused"));
        std::optional<DroppedCapability> overrideRights, searchRights; // root reads anything otherwise
        switch (refusal) {
        case Missing:
            break;
        case Folder:
            path = dir.path();
            break;
        case Fifo:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Unreadable:
            overrideRights.emplace(CAP_DAC_OVERRIDE);
            searchRights.emplace(CAP_DAC_READ_SEARCH);
            if (!overrideRights->Lacking() || !searchRights->Lacking())
                QSKIP("cannot drop the right to read anything");
            WriteFile(dir, "refused", kept);
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            break;
        case LargerThanMemory:
            path = SparseFile(dir, int64_t(1) << 40);
            break;
        case ShorterThanItsSize:
            // sysfs reports a page as the size of an attribute and yields only its text.
            path = QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled");
            if (!QFileInfo(path).isFile() || QFileInfo(path).size() <= ContentOf(path).size())
                QSKIP("no attribute file here that is shorter than its size");
            break;
        }
        QCOMPARE(FailureOfLoading(stream, path), failure.arg(path));
        QCOMPARE(stream.Size(), kept.size());
        QCOMPARE(stream.Position(), 10);
        QVERIFY(QByteArray(stream.Memory(), kept.size()) == kept);
    }

    void failedAllocationIsOutOfMemory() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves address space beyond any limit");
#endif
        QTemporaryDir dir;
        const QString path = SparseFile(dir, 512 * 1024 * 1024);
        rlimit saved{};
        ::getrlimit(RLIMIT_AS, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = 256 * 1024 * 1024 + static_cast<rlim_t>(StatusBytes("VmSize:"));
        ::setrlimit(RLIMIT_AS, &lowered);
        TMemoryStream stream;
        const QString failure = FailureOfLoading(stream, path);
        ::setrlimit(RLIMIT_AS, &saved);
        QCOMPARE(failure, QStringLiteral("EOutOfMemory: Out of memory while expanding memory stream"));
    }

    void sizesAndPositionsBeyondTwoGiB() {
        QTemporaryDir dir;
        const int64_t size = (int64_t(1) << 31) + 16;
        const QByteArray tail("end of the file.");
        TMemoryStream stream;
        stream.LoadFromFile(SparseFile(dir, size, tail));
        QCOMPARE(stream.Size(), size);
        stream.SetPosition(size - 10);
        char last[32];
        QCOMPARE(stream.Read(last, sizeof last), 10);
        QCOMPARE(QByteArray(last, 10), tail.right(10));
        QCOMPARE(stream.Position(), size);
    }
};

VANTREL_TEST_MAIN(TestMemoryStream)
#include "tst_memorystream.moc"
