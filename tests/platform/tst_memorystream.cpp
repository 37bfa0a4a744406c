#include "BufferRecycler.h"
#include "CallHooks.h"
#include "DroppedCapability.h"
#include "Exceptions.h"
#include "LoweredLimit.h"
#include "MemoryStream.h"
#include "ProcessProbes.h"
#include "ProcessSignals.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

/// Writes `bytes` into the file at `path`, in place when it is there (keeping its inode, as an editor
/// saving in place does); returns `path`, empty when the file could not be opened or written whole.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
               ? path
               : QString();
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

QByteArray Bytes(const TMemoryStream& stream) {
    return QByteArray(stream.Memory(), stream.Size());
}

QByteArray Flipped(QByteArray bytes, qsizetype at) {
    bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

/// Puts a new file holding `bytes` in the place of `path`, as a program saving by rename does.
bool Replace(const QString& path, const QByteArray& bytes) {
    const QString fresh = path + QStringLiteral(".new");
    return !WriteFile(fresh, bytes).isEmpty() &&
           ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}

/// The state of the lease on `path` that the system lists in /proc/locks ("ACTIVE", "BREAKING"),
/// empty when there is none.
QString LeaseState(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return {};
    const QString id = QString::asprintf("%02x:%02x:%lu", major(status.st_dev), minor(status.st_dev),
                                         static_cast<unsigned long>(status.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' '); // "1: LEASE ACTIVE READ pid id 0 EOF"
        if (fields.size() > 5 && fields[1] == "LEASE" && fields[5] == id.toLatin1()) return fields[2];
    }
    return {};
}

/// Lets this process map at most `headroom` bytes more while it lives.
class TAddressSpaceLimit : public TLoweredLimit {
public:
    explicit TAddressSpaceLimit(int64_t headroom)
        : TLoweredLimit(RLIMIT_AS, static_cast<rlim_t>(headroom + StatusBytes("VmSize:"))) {}
};

QByteArray ReadInPieces(TStream& stream, int64_t piece) {
    QByteArray all;
    QByteArray buffer(piece, Qt::Uninitialized);
    while (const int64_t got = stream.Read(buffer.data(), piece))
        all.append(buffer.constData(), got);
    return all;
}

/// The file that fileChangedBetweenLoads loads and then changes: several mebibytes and not a whole
/// number of pages.
QByteArray LoadedThenChanged() {
    return Pattern(3 * 1024 * 1024 + 4097);
}

} // namespace

class TestMemoryStream : public QObject {
    Q_OBJECT
public:
    enum Refusal { Missing, Folder, Fifo, Unreadable, OpenForWriting, LargerThanMemory, ShorterThanItsSize };
    Q_ENUM(Refusal)
    enum Change { Untouched, InPlace, ByRename };
    Q_ENUM(Change)
    enum Meanwhile { Rewritten, Truncated };
    Q_ENUM(Meanwhile)

private slots:
    // The program sets its signal dispositions before anything else; the lease break must meet
    // those, not the defaults of a test process.
    void initTestCase() { GuardProcessSignals(); }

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
        stream.LoadFromFile(WriteFile(dir.filePath("file"), content));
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
        QTest::newRow("file another program has open for writing") << OpenForWriting << cannotOpen;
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
        stream.LoadFromFile(WriteFile(dir.filePath("kept"), kept));
        stream.SetPosition(10);

        QString path = dir.filePath(QStringLiteral("refused"));
        std::optional<DroppedCapability> overrideRights, searchRights; // root reads anything otherwise
        QFile writer(path);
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
            QVERIFY(!WriteFile(path, kept).isEmpty());
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            break;
        case OpenForWriting:
            QVERIFY(writer.open(QIODevice::WriteOnly));
            QCOMPARE(writer.write(kept), kept.size());
            QVERIFY(writer.flush());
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

    // Every load reads the file anew; only a copy whose bytes are all equal to the latest one still
    // held is shared, and each stream keeps the bytes its file held when it was loaded.
    void fileChangedBetweenLoads_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QByteArray>("changed");
        QTest::addColumn<bool>("shared");
        const QByteArray original = LoadedThenChanged();
        QTest::newRow("unchanged") << Untouched << original << true;
        QTest::newRow("rewritten with the same bytes") << InPlace << original << true;
        QTest::newRow("replaced by an equal file") << ByRename << original << true;
        QTest::newRow("first byte changed") << InPlace << Flipped(original, 0) << false;
        QTest::newRow("a byte two mebibytes in changed")
            << InPlace << Flipped(original, 2 * 1024 * 1024 + 5) << false;
        QTest::newRow("last byte changed") << InPlace << Flipped(original, original.size() - 1) << false;
        QTest::newRow("truncated by a byte") << InPlace << original.chopped(1) << false;
        QTest::newRow("grown by a byte") << InPlace << original + 'x' << false;
        QTest::newRow("emptied") << InPlace << QByteArray() << false;
        QTest::newRow("replaced by another file") << ByRename << Flipped(original, 1234567) << false;
    }
    void fileChangedBetweenLoads() {
        QFETCH(Change, change);
        QFETCH(QByteArray, changed);
        QFETCH(bool, shared);
        QTemporaryDir dir;
        const QByteArray original = LoadedThenChanged();
        const QString path = WriteFile(dir.filePath("file"), original);
        std::optional<TMemoryStream> first(std::in_place);
        first->LoadFromFile(path);
        if (change == InPlace) QVERIFY(!WriteFile(path, changed).isEmpty());
        if (change == ByRename) QVERIFY(Replace(path, changed));

        TMemoryStream second;
        second.LoadFromFile(path);
        QVERIFY(Bytes(*first) == original);
        QVERIFY(Bytes(second) == changed);
        QCOMPARE(second.Position(), 0);
        QCOMPARE(first->Memory() == second.Memory(), shared);
        first.reset();
        QVERIFY(Bytes(second) == changed);
        TMemoryStream third; // shares with the second, the latest copy held
        third.LoadFromFile(path);
        QVERIFY(third.Memory() == second.Memory());
    }

    // An unchanged file needs no second buffer even for a moment: its second load succeeds where a
    // second copy could not be allocated, and a change found while comparing then fails as such.
    void comparingNeedsOnlyAPieceUntilADifference() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves address space beyond any limit");
#endif
        QTemporaryDir dir;
        const int64_t size = 256 * 1024 * 1024;
        const QString path = SparseFile(dir, size, "tail");
        TMemoryStream first;
        first.LoadFromFile(path);
        TMemoryStream kept;
        kept.LoadFromFile(WriteFile(dir.filePath("kept"), Pattern(100)));

        TMemoryStream second;
        QString unchanged, different;
        bool changed = false;
        {
            const TAddressSpaceLimit limit(64 * 1024 * 1024);
            unchanged = FailureOfLoading(second, path);
            QFile file(path);
            changed = file.open(QIODevice::ReadWrite) && file.seek(size - 1) && file.write("!") == 1;
            file.close();
            different = FailureOfLoading(kept, path);
        }

        QCOMPARE(unchanged, QString());
        QVERIFY(second.Memory() == first.Memory());
        QVERIFY(changed);
        QCOMPARE(different, QStringLiteral("EOutOfMemory: Out of memory while expanding memory stream"));
        QVERIFY(Bytes(kept) == Pattern(100));
    }

    // Where no lease can be had (someone else's file), the file is loaded as before even while a
    // writer has it open, and a change that lands while it is compared with a held copy is caught.
    // As root the file is given away and the right to lease any file dropped; in a user namespace
    // that maps only itself neither can be done, and the lease is refused by the fixture instead.
    void changeWhileComparingWithoutALease_data() {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::newRow("a later piece rewritten") << Rewritten;
        QTest::newRow("truncated") << Truncated;
    }
    void changeWhileComparingWithoutALease() {
        QFETCH(Meanwhile, meanwhile);
        QTemporaryDir dir;
        const QByteArray original = Pattern(4 * 1024 * 1024 + 11);
        const QString path = WriteFile(dir.filePath("file"), original);
        const DroppedCapability noLease(CAP_LEASE);
        std::optional<TLeaseRefusal> refusal;
        if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0 || !noLease.Lacking())
            refusal.emplace();
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::ReadWrite));
        TMemoryStream first;
        first.LoadFromFile(path);
        TMemoryStream second;
        second.LoadFromFile(WriteFile(dir.filePath("kept"), Pattern(100)));

        const qsizetype at = original.size() - 3;
        const QByteArray changed = Flipped(original, at);
        const TReadHook hook(path, 1, [&] {
            if (meanwhile == Rewritten)
                QVERIFY(writer.seek(at) && writer.write(changed.mid(at, 1)) == 1 && writer.flush());
            if (meanwhile == Truncated) QVERIFY(writer.resize(original.size() / 2));
        });
        const QString failure = FailureOfLoading(second, path);
        QVERIFY(hook.Ran());
        QVERIFY(Bytes(first) == original);
        if (meanwhile == Rewritten) {
            QCOMPARE(failure, QString());
            QVERIFY(Bytes(second) == changed);
        } else {
            QCOMPARE(failure, QStringLiteral("EReadError: Stream read error"));
            QVERIFY(Bytes(second) == Pattern(100));
        }
    }

    // With the lease held, a writer's open waits until the load is over, and the lease-break
    // signal that the system sends meanwhile does not end the program.
    void writerOpeningDuringTheLoadWaits_data() {
        QTest::addColumn<bool>("held");
        QTest::newRow("a fresh copy") << false;
        QTest::newRow("compared with a held copy") << true;
    }
    void writerOpeningDuringTheLoadWaits() {
        QFETCH(bool, held);
        using Clock = std::chrono::steady_clock;
        QTemporaryDir dir;
        const QByteArray original = Pattern(2 * 1024 * 1024 + 3);
        const QString path = WriteFile(dir.filePath("file"), original);
        TMemoryStream earlier;
        if (held) earlier.LoadFromFile(path);

        std::thread writer;
        Clock::time_point resumed, opened;
        bool waiting = false;
        const TReadHook hook(path, 1, [&] {
            writer = std::thread([&] {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
                opened = Clock::now();
                if (fd >= 0 && ::write(fd, "written meanwhile", 17) == 17) ::close(fd);
            });
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
            while (!(waiting = LeaseState(path) == QStringLiteral("BREAKING")) && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            resumed = Clock::now();
        });
        TMemoryStream copy;
        copy.LoadFromFile(path);
        writer.join();

        QVERIFY(hook.Ran());
        QVERIFY2(waiting, "the writer's open did not wait for the lease");
        QVERIFY(opened > resumed);
        QVERIFY(Bytes(copy) == original);
        QCOMPARE(copy.Memory() == earlier.Memory(), held);
        QCOMPARE(ContentOf(path), QByteArray("written meanwhile"));
        QCOMPARE(LeaseState(path), QString());
    }

    // A released copy leaves its buffer for the next load of a file of its size, which reads the
    // file's bytes of now into it; a load of another size gives it up for a buffer of its own.
    void releasedBufferServesTheNextLoadOfItsSize_data() {
        QTest::addColumn<QByteArray>("next");
        QTest::addColumn<bool>("reused");
        const QByteArray first = LoadedThenChanged();
        QTest::newRow("the same bytes") << first << true;
        QTest::newRow("other bytes, the same size") << Flipped(Flipped(first, 0), first.size() - 1) << true;
        QTest::newRow("two mebibytes larger") << first + Pattern(2 * 1024 * 1024) << false;
        QTest::newRow("a byte smaller, within the same pages") << first.chopped(1) << true;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void releasedBufferServesTheNextLoadOfItsSize() {
        QFETCH(QByteArray, next);
        QFETCH(bool, reused);
        TBufferRecycler& recycler = TBufferRecycler::Instance();
        recycler.FreeAll();
        QTemporaryDir dir;
        const QString path = WriteFile(dir.filePath("file"), LoadedThenChanged());
        std::optional<TMemoryStream> first(std::in_place);
        first->LoadFromFile(path);
        const char* firstBytes = first->Memory();
        first.reset();
        QVERIFY(recycler.HeldBytes() >= LoadedThenChanged().size());

        QVERIFY(!WriteFile(path, next).isEmpty());
        std::optional<TMemoryStream> second(std::in_place);
        second->LoadFromFile(path);
        QVERIFY(Bytes(*second) == next);
        if (reused) QVERIFY(second->Memory() == firstBytes);
        QCOMPARE(recycler.HeldBytes(), 0);
    }

    // Idle, the program holds no copy's memory for more than a few seconds.
    void keptBufferGoesBackWithinSeconds() {
        TBufferRecycler& recycler = TBufferRecycler::Instance();
        QTemporaryDir dir;
        const QByteArray bytes = Pattern(3 * TBufferRecycler::kFreePiece + 1); // freed in four pieces
        std::optional<TMemoryStream> copy(std::in_place);
        copy->LoadFromFile(WriteFile(dir.filePath("file"), bytes));
        copy.reset();
        QVERIFY(recycler.HeldBytes() >= bytes.size());
        QTRY_COMPARE_WITH_TIMEOUT(recycler.HeldBytes(), 0,
                                  (TBufferRecycler::kKeepFor + std::chrono::seconds(3)).count());
    }

    // While serving, a buffer of the file's size is ready before the first load, its pages already
    // resident, and the first load reads into it; it stays past kKeepFor and goes back after the end.
    void bufferHeldWhileServing() {
        TBufferRecycler& recycler = TBufferRecycler::Instance();
        recycler.FreeAll();
        QTemporaryDir dir;
        const QByteArray bytes = Pattern(4 * TBufferRecycler::kFreePiece / 3);
        const QString path = WriteFile(dir.filePath("file"), bytes);
        const int64_t residentBefore = StatusBytes("VmRSS:");
        const auto started = std::chrono::steady_clock::now();
        TFileCopy::ServingStarted(path);
        QVERIFY(recycler.HeldBytes() >= bytes.size());
        QTRY_VERIFY_WITH_TIMEOUT(StatusBytes("VmRSS:") - residentBefore >= bytes.size(), 20000);
        const std::chrono::duration<double, std::milli> readied = std::chrono::steady_clock::now() - started;
        std::printf("FIGURE recycler.readied_per_slice %.2f ms (%.0f ms for %lld MiB)\n",
                    readied.count() * TBufferRecycler::kFaultPiece / static_cast<double>(bytes.size()),
                    readied.count(), static_cast<long long>(bytes.size() >> 20));
        const int64_t mapped = TPageBuffer::BytesMapped();

        std::optional<TMemoryStream> copy(std::in_place);
        copy->LoadFromFile(path);
        QVERIFY(Bytes(*copy) == bytes);
        QCOMPARE(TPageBuffer::BytesMapped(), mapped); // no buffer of its own
        QCOMPARE(recycler.HeldBytes(), 0);
        copy.reset();
        QTest::qWait(static_cast<int>((TBufferRecycler::kKeepFor + std::chrono::seconds(1)).count()));
        QVERIFY(recycler.HeldBytes() >= bytes.size());

        TFileCopy::ServingEnded();
        QTRY_COMPARE_WITH_TIMEOUT(recycler.HeldBytes(), 0, 1000);
    }

    // Nothing is held for a file that cannot be read at Start, or one beyond the memory available.
    void nothingHeldForAnUnreadableFile() {
        TBufferRecycler& recycler = TBufferRecycler::Instance();
        recycler.FreeAll();
        QTemporaryDir dir;
        TFileCopy::ServingStarted(dir.filePath("missing"));
        TFileCopy::ServingStarted(dir.path());
        QCOMPARE(recycler.HeldBytes(), 0);
        QFile huge(dir.filePath("huge"));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(int64_t(1) << 43)); // sparse
        TFileCopy::ServingStarted(huge.fileName());
        QCOMPARE(recycler.HeldBytes(), 0);
        TFileCopy::ServingEnded();
    }

    void failedAllocationIsOutOfMemory() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer reserves address space beyond any limit");
#endif
        QTemporaryDir dir;
        const QString path = SparseFile(dir, 512 * 1024 * 1024);
        TMemoryStream stream;
        QString failure;
        {
            const TAddressSpaceLimit limit(256 * 1024 * 1024);
            failure = FailureOfLoading(stream, path);
        }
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
