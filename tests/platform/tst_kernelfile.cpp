// The reader of the kernel's small files, on files of our own: keys that begin alike, values that
// are no numbers or do not fit, a file beyond the read limit, and one that cannot be opened.
#include "KernelFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// QVariant, and with it the test data columns, can hold this type only once it is declared.
Q_DECLARE_METATYPE(std::optional<int64_t>)

namespace {

// A typed constant: the data rows and QCOMPARE need a std::optional<int64_t>, which a bare
// std::nullopt is not.
constexpr std::optional<int64_t> kNone = std::nullopt;

} // namespace

class TestKernelFile : public QObject {
    Q_OBJECT

    QTemporaryDir scratch_;

    // Writes `text` to the one scratch file, replacing what an earlier row left there, and returns
    // its path in the file system's encoding. An empty result means the write failed; callers
    // check for that first, since an unreadable file would look like a missing value.
    QByteArray Write(const QByteArray& text) {
        const QString path = scratch_.filePath(QStringLiteral("file"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            return {};
        return QFile::encodeName(path);
    }

private slots:
    void value_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<std::optional<int64_t>>("value");
        const QByteArray meminfo = "MemTotal:       16384 kB\nActive:     100 kB\nActive(anon):  7 kB\n"
                                   "MemAvailable:    8192 kB\n";
        QTest::newRow("colon key, blanks, unit")
            << meminfo << QByteArray("MemAvailable:") << std::optional<int64_t>(8192);
        // In this text "Active" is followed by a colon or a parenthesis, never by a blank, so it
        // is not a whole key and must not yield 100 or 7.
        QTest::newRow("a key that begins another") << meminfo << QByteArray("Active") << kNone;
        QTest::newRow("one of keys that begin alike")
            << meminfo << QByteArray("Active:") << std::optional<int64_t>(100);
        // The wanted key is the tail of the first line's key and the start of the second's; only
        // the third line matches it exactly, giving 13.
        const QByteArray stat = "total_inactive_file 11\ninactive_file_x 12\ninactive_file 13\n";
        QTest::newRow("a key inside another")
            << stat << QByteArray("inactive_file") << std::optional<int64_t>(13);
        QTest::newRow("tab after the key")
            << QByteArray("FDSize:\t64\n") << QByteArray("FDSize:") << std::optional<int64_t>(64);
        QTest::newRow("last line without newline")
            << QByteArray("a 1\nb 2") << QByteArray("b") << std::optional<int64_t>(2);
        // "active_file" does occur in this text, but only inside longer keys.
        QTest::newRow("missing key") << stat << QByteArray("active_file") << kNone;
        QTest::newRow("no number") << QByteArray("key max\n") << QByteArray("key") << kNone;
        // The number is about 1e20, while a signed 64-bit value ends near 9.2e18; the reader must
        // report nothing rather than a wrapped or clamped value.
        QTest::newRow("too large for 64 bits")
            << QByteArray("key 99999999999999999999\n") << QByteArray("key") << kNone;
        QTest::newRow("empty file") << QByteArray() << QByteArray("key") << kNone;
    }
    void value() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, key);
        QFETCH(std::optional<int64_t>, value);
        const QByteArray path = Write(text);
        QVERIFY(!path.isEmpty());
        // The key is passed with its length, so the view does not depend on a terminating zero.
        QCOMPARE(TKernelFile(path.constData()).Value(std::string_view(key.constData(), key.size())), value);
    }

    void number_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<int64_t>>("number");
        QTest::newRow("a limit") << QByteArray("1073741824\n") << std::optional<int64_t>(1073741824);
        // A word in place of a number reads as no value, not as 0.
        QTest::newRow("no limit") << QByteArray("max\n") << kNone;
        QTest::newRow("empty") << QByteArray() << kNone;
    }
    void number() {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<int64_t>, number);
        const QByteArray path = Write(text);
        QVERIFY(!path.isEmpty());
        QCOMPARE(TKernelFile(path.constData()).Number(), number);
    }

    // The read stops at the limit: a line the limit cuts through is not taken for a whole one, and
    // nothing after it is read.
    void readStopsAtTheLimit() {
        // The filler and its newline take kMaxBytes - 5 bytes, which leaves room for just "cut 1".
        // A reader that took the cut line for a whole one would answer 1 instead of nothing.
        QByteArray text(TKernelFile::kMaxBytes - 6, '#');
        text += "\ncut 123456789\nafter 1\n";
        const QByteArray path = Write(text);
        QVERIFY(!path.isEmpty());
        const TKernelFile file(path.constData());
        QCOMPARE(file.Value("cut"), kNone);
        QCOMPARE(file.Value("after"), kNone);
    }

    void unreadableFileReadsAsEmpty() {
        // Write only ever makes "file", so this name does not exist in the scratch folder.
        const TKernelFile file(scratch_.filePath(QStringLiteral("none")).toUtf8().constData());
        QCOMPARE(file.Value("key"), kNone);
        QCOMPARE(file.Number(), kNone);
    }
};

QTEST_GUILESS_MAIN(TestKernelFile)
#include "tst_kernelfile.moc"
