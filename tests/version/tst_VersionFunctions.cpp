// The version functions on real files: finding the record section in ELF files of every shape,
// walking records whose lengths lie, converting texts, and the program's own record.

#include "RecordFiles.h"

#include "Utf16.h"
#include "VersionApi.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <vector>

namespace {

using TBlock = std::vector<char>;

/// The file's record as TVersionInfo gets it: the size, then the copy.
std::optional<TBlock> LoadBlock(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // Starts non-zero so that the check below can tell that the size call really wrote zero to it;
    // a handle left untouched counts as a failed load.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(name.constData(), &handle);
    if (size == 0 || handle != 0) return std::nullopt;
    TBlock block(size);
    if (!GetFileVersionInfoA(name.constData(), 0, size, block.data())) return std::nullopt;
    return block;
}

/// The bytes at `path` in the block; a text without its terminator.
std::optional<QByteArray> Query(const TBlock& block, const QByteArray& path) {
    // The reported length of a string includes its terminator, so "Product" arrives as 8 bytes and
    // leaves as 7. A present but empty string has length 1 and gives an empty array, while a value
    // that was not found gives nullopt; the tests rely on that difference. A string without its
    // final zero becomes a marker text that no expected value equals. Values outside
    // StringFileInfo are returned at full length.
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), path.constData(), &value, &length)) return std::nullopt;
    const auto* bytes = static_cast<const char*>(value);
    const bool text = path.startsWith("\\StringFileInfo\\");
    if (text && (length == 0 || bytes[length - 1] != '\0')) return QByteArray("<no terminator>");
    return QByteArray(bytes, text ? length - 1 : length);
}

// Looks in the table 040904E4 and no other, so a string stored under a different language or code
// page comes back as nullopt.
std::optional<QByteArray> QueryString(const TBlock& block, const QString& key) {
    return Query(block, "\\StringFileInfo\\040904E4\\" + key.toLatin1());
}

// Copies the bytes out instead of casting the pointer, which needs no alignment from the array.
// Bytes beyond the structure are ignored, and fields that a short input does not reach stay zero.
VS_FIXEDFILEINFO FixedPart(const QByteArray& bytes) {
    VS_FIXEDFILEINFO fixed{};
    memcpy(&fixed, bytes.constData(), std::min<size_t>(sizeof fixed, bytes.size()));
    return fixed;
}

/// The keys and values of the base description's string table, in its order.
QList<QPair<QString, QByteArray>> BaseStrings() {
    QList<QPair<QString, QByteArray>> strings;
    // Dropping the first non-empty line removes the table's heading. The value is everything after
    // the first " = ", so a value that itself contains " = " stays whole.
    for (const QString& line : kStringTable.split(u'\n', Qt::SkipEmptyParts).mid(1))
        strings.append({line.section(" = ", 0, 0), line.section(" = ", 1).toUtf8()});
    return strings;
}

// Works on its own copy, so the shared record stays intact for the next row. `field` is a byte
// offset from the start of the node. A key that is not in the record aborts the run; otherwise a
// misspelt key would leave a row testing an undamaged record.
QByteArray Patched(QByteArray record, const QString& key, int field, quint16 word) {
    const qsizetype node = NodeOffset(record, key);
    if (node < 0) qFatal("no node %s in the record", qPrintable(key));
    PatchWord(record, node + field, word);
    return record;
}
// Byte offsets of two 16-bit words in a node's header: the length of the whole node and the length
// of its value. The header takes 6 bytes and the key follows it.
constexpr int kLength = 0;
constexpr int kValueLength = 2;

// Reads from the highest byte down, shifting as it goes: the bytes 34 12 with size 2 give 0x12,
// then 0x1234. The caller must make sure that `at + size` lies within the array and that `size` is
// at most 8.
quint64 ReadLe(const QByteArray& bytes, qsizetype at, int size) {
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

} // namespace

// Checks the version functions from the outside, through files made for the purpose. Qt Test runs
// initTestCase first, which builds the record that most rows attach or damage, and then calls each
// test once for every row its _data function adds. A _data function finishes before its first row
// runs, so files it creates for different rows need different names in the shared folder.
class TestVersionFunctions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void findsTheRecordSection_data();
    void findsTheRecordSection();
    void walksOnlyWhatTheRecordHolds_data();
    void walksOnlyWhatTheRecordHolds();
    void textsComeOutAsUtf8_data();
    void textsComeOutAsUtf8();
    void copyFailsWhenTheFileChanged_data();
    void copyFailsWhenTheFileChanged();
    void programCarriesItsRecord_data();
    void programCarriesItsRecord();
    void moduleFileNameNeedsRoomForTheTerminator_data();
    void moduleFileNameNeedsRoomForTheTerminator();
    void pathCharactersCountAsUtf16Units_data();
    void pathCharactersCountAsUtf16Units();

private:
    QString Write(const QString& name, const QByteArray& bytes);
    QString Attached(const QString& name, const QByteArray& record);
    QString Object(const QString& name, const QString& format, const QByteArray& record,
                   const QString& flags = {});

    QTemporaryDir dir_;
    QByteArray record_; // the base description's record
};

// If a check fails here, Qt Test runs none of the test functions, so they can take the folder and
// the record for granted.
void TestVersionFunctions::initTestCase() {
    QVERIFY(dir_.isValid());
    const auto record = GenerateRecord(BaseDescription());
    QVERIFY(record);
    record_ = *record;
}

// Stops the run with qFatal because QVERIFY expands to a plain return and cannot be used in a
// function with a result. Buffered bytes reach the disk when `file` is destroyed, which happens
// before the caller can use the path.
QString TestVersionFunctions::Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return file.fileName();
}

QString TestVersionFunctions::Attached(const QString& name, const QByteArray& record) {
    const QString path = dir_.filePath(name);
    if (!AttachRecord(record, path)) qFatal("cannot attach a record to %s", qPrintable(name));
    return path;
}

/// A relocatable object of `format` whose only section is the record.
QString TestVersionFunctions::Object(const QString& name, const QString& format, const QByteArray& record,
                                     const QString& flags) {
    // objcopy reads the raw bytes as a binary input, whose contents it places in .data, and the
    // rename turns that into the record section. `flags` is appended to the new name, so it must
    // start with a comma; ",alloc" replaces the default flags and drops the contents, leaving a
    // section that takes no space in the file.
    const QString raw = Write(name + ".bin", record), path = dir_.filePath(name);
    if (!RunProgram("objcopy", {"-I", "binary", "-O", format, "--rename-section",
                                ".data=" + RecordSection() + flags, raw, path}))
        qFatal("cannot make %s", qPrintable(name));
    return path;
}

void TestVersionFunctions::findsTheRecordSection_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("hasRecord");

    const QString executable = Attached("executable", record_);
    QFile file(executable);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray elf = file.readAll();
    // In a 64-bit ELF header the 8 bytes at 0x28 hold the file offset of the section table. The
    // damaged copies below are cut or patched relative to it.
    const qsizetype tableAt = qsizetype(ReadLe(elf, 0x28, 8));
    const auto patched = [&elf](qsizetype at, quint16 word) {
        QByteArray bytes = elf;
        PatchWord(bytes, at, word);
        return bytes;
    };
    QByteArray tablePastTheEnd = elf;
    // Writes the new offset in little-endian order, lowest byte first. It points 4096 bytes beyond
    // the end of the file, so not even the first table entry can be read.
    for (int i = 0; i < 8; ++i)
        tablePastTheEnd[0x28 + i] = char(quint64(elf.size() + 4096) >> 8 * i);

    QTest::newRow("64-bit executable") << executable << true;
    QTest::newRow("32-bit object") << Object("elf32", "elf32-i386", record_) << true;
    QTest::newRow("big-endian object") << Object("big", "elf64-big", record_) << false;
    QTest::newRow("section without file bytes")
        << Object("nobits", "elf64-x86-64", record_, ",alloc") << false;
    QTest::newRow("no record section") << ProbePath() << false;
    // Four bytes cannot hold the 6-byte header of a node.
    QTest::newRow("section too small for a node") << Attached("tiny", QByteArray(4, '\0')) << false;
    // A node states its length in 16 bits, so a record cannot exceed 65535 bytes; 70000 bytes of
    // padding go past that whatever the record's own size.
    QTest::newRow("section larger than a record can be")
        << Attached("huge", record_ + QByteArray(70000, '\0')) << false;
    QTest::newRow("not an ELF file") << Write("script", "#!/bin/sh\nexit 0\n") << false;
    QTest::newRow("empty file") << Write("empty", {}) << false;
    // The 64-bit header is 64 bytes long, so 30 bytes end before the table offset at 0x28. The
    // next row keeps the header whole and ends 10 bytes into the first table entry.
    QTest::newRow("cut inside the header") << Write("cut-header", elf.left(30)) << false;
    QTest::newRow("cut inside the section table") << Write("cut-table", elf.left(tableAt + 10)) << false;
    QTest::newRow("section table past the end") << Write("far-table", tablePastTheEnd) << false;
    // 0x3A holds the size of one table entry, which is 64 bytes in a 64-bit file; 16 is too small
    // to contain the fields of an entry.
    QTest::newRow("table entries too small") << Write("small-entries", patched(0x3A, 16)) << false;
    // Copies the number of sections, at 0x3C, into the index of the name section, at 0x3E. Indexes
    // start at zero, so this is the first one outside the table.
    QTest::newRow("name table index past the table")
        << Write("bad-names", patched(0x3E, quint16(ReadLe(elf, 0x3C, 2)))) << false;
    QTest::newRow("missing file") << dir_.filePath("missing") << false;
    QTest::newRow("folder") << dir_.path() << false;
    const QString pipe = dir_.filePath("pipe");
    // Opening a pipe for reading normally waits until someone opens it for writing. Code that did
    // so here would hang instead of reporting that there is no record.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QTest::newRow("pipe nobody writes to") << pipe << false;
}

void TestVersionFunctions::findsTheRecordSection() {
    QFETCH(QString, path);
    QFETCH(bool, hasRecord);

    const auto block = LoadBlock(path);
    QCOMPARE(bool(block), hasRecord);
    if (!hasRecord) return;
    // Reading the signature and one string shows that the right section was found, not merely one
    // of a plausible size.
    const auto fixed = Query(*block, "\\");
    QVERIFY(fixed);
    QCOMPARE(FixedPart(*fixed).dwSignature, 0xFEEF04BDu);
    QCOMPARE(QueryString(*block, "ProductName"), QByteArray("Product"));
}

void TestVersionFunctions::walksOnlyWhatTheRecordHolds_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<bool>("hasFixedPart");
    QTest::addColumn<QStringList>("absent");

    const QStringList all = [] {
        QStringList keys;
        for (const auto& [key, value] : BaseStrings())
            keys << key;
        return keys;
    }();
    const QString root = "VS_VERSION_INFO";
    QTest::newRow("intact") << record_ << true << true << QStringList();
    // A root that claims 4 bytes more than its section holds is refused as a whole, so there is no
    // block to query. The same goes for the next row, where 5 bytes are less than a header.
    QTest::newRow("root longer than its section")
        << Patched(record_, root, kLength, record_.size() + 4) << false << false << all;
    QTest::newRow("root shorter than a header")
        << Patched(record_, root, kLength, 5) << false << false << all;
    // VS_FIXEDFILEINFO takes 52 bytes, so 51 is one too few. Padding to 4 bytes still puts the
    // children at the same place, which is why every string is expected to be found.
    QTest::newRow("fixed part too short")
        << Patched(record_, root, kValueLength, 51) << true << false << QStringList();
    // Here the value would end beyond the record, and the children that follow it are out of reach
    // too.
    QTest::newRow("fixed part past the record")
        << Patched(record_, root, kValueLength, 0xFFFF) << true << false << all;
    QTest::newRow("string file info shorter than a header")
        << Patched(record_, "StringFileInfo", kLength, 4) << true << true << all;
    QTest::newRow("table longer than its parent")
        << Patched(record_, "040904E4", kLength, 0xFFF0) << true << true << all;
    // A length of zero gives no distance to the next node, so the walk ends there. The strings
    // before ProductName are still found, while it and those after it are lost.
    QTest::newRow("node of length zero ends the walk")
        << Patched(record_, "ProductName", kLength, 0) << true << true
        << QStringList{"ProductName", "ProductVersion", "Comments"};
    // The node's own length is untouched and still leads to the next node, so the damage costs
    // this one string.
    QTest::newRow("value longer than its node") << Patched(record_, "InternalName", kValueLength, 0x7FFF)
                                                << true << true << QStringList{"InternalName"};
    // 6 bytes of header plus 2 * 8 for the letters of "Comments" make 22, so the node ends exactly
    // where the key's terminator would begin.
    QTest::newRow("key without terminator")
        << Patched(record_, "Comments", kLength, 6 + 2 * 8) << true << true << QStringList{"Comments"};
}

void TestVersionFunctions::walksOnlyWhatTheRecordHolds() {
    QFETCH(QByteArray, record);
    QFETCH(bool, copies);
    QFETCH(bool, hasFixedPart);
    QFETCH(QStringList, absent);

    const auto block = LoadBlock(Attached("faulty", record));
    QCOMPARE(bool(block), copies);
    if (!copies) return;
    QCOMPARE(bool(Query(*block, "\\")), hasFixedPart);
    for (const auto& [key, value] : BaseStrings())
        QCOMPARE(QueryString(*block, key), absent.contains(key) ? std::nullopt : std::optional(value));
    // Neither a key that the base record lacks nor a known key under another table may yield a
    // value.
    QCOMPARE(QueryString(*block, "ProductDescription"), std::nullopt);
    QCOMPARE(Query(*block, "\\StringFileInfo\\040904B0\\ProductName"), std::nullopt);
}

void TestVersionFunctions::textsComeOutAsUtf8_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("patchedUnit"); // -1: none
    QTest::addColumn<int>("patch");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("Latin-1") << "Grüße © 2026" << -1 << 0 << QByteArray("Grüße © 2026");
    QTest::newRow("beyond the BMP") << "𝄞 clef" << -1 << 0 << QByteArray("𝄞 clef");
    // The literal is split because "b" is a hexadecimal digit and would otherwise become part of
    // the \xBD escape. EF BF BD is U+FFFD in UTF-8, which stands in for a surrogate without its
    // partner.
    QTest::newRow("unpaired high surrogate") << "ab" << 0 << 0xD800
                                             << QByteArray("\xEF\xBF\xBD"
                                                           "b");
    QTest::newRow("unpaired low surrogate") << "ab" << 1 << 0xDC00 << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("high surrogate as the last unit") << "ab" << 1 << 0xD800 << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("value without terminator stops at its length")
        << "ab" << 2 << int('c') << QByteArray("abc");
}

void TestVersionFunctions::textsComeOutAsUtf8() {
    QFETCH(QString, value);
    QFETCH(int, patchedUnit);
    QFETCH(int, patch);
    QFETCH(QByteArray, expected);

    auto record = GenerateRecord("[StringFileInfo 040904E4]\nComments = " + value + "\n");
    QVERIFY(record);
    // The value follows the key "Comments", its terminator and the padding to 4 bytes.
    const qsizetype valueAt = NodeOffset(*record, "Comments") + 24;
    // The 24 is 6 bytes of header, 16 of key and 2 of terminator, which needs no padding. In "ab",
    // unit 2 is the terminator: with 'c' in its place the value length still covers three units,
    // so "abc" is expected, and Query insists on a terminator after it.
    if (patchedUnit >= 0) PatchWord(*record, valueAt + 2 * patchedUnit, quint16(patch));
    const auto block = LoadBlock(Attached("text", *record));
    QVERIFY(block);
    QCOMPARE(QueryString(*block, "Comments"), expected);
}

void TestVersionFunctions::copyFailsWhenTheFileChanged_data() {
    QTest::addColumn<QString>("change"); // what happens between asking the size and copying
    QTest::newRow("block one byte short") << "short block";
    QTest::newRow("record grew") << "grew";
    QTest::newRow("file removed") << "removed";
}

void TestVersionFunctions::copyFailsWhenTheFileChanged() {
    QFETCH(QString, change);

    const QString path = Attached("changing", record_);
    const QByteArray name = QFile::encodeName(path);
    DWORD size = GetFileVersionInfoSizeA(name.constData(), nullptr);
    QVERIFY(size > 0);
    // The spare 64 bytes match what the "grew" row adds, leaving room in the block for the larger
    // record.
    TBlock block(size + 64);
    // The copy must work first, so that the failure below can be put down to the change made in
    // between.
    QVERIFY(GetFileVersionInfoA(name.constData(), 0, size, block.data()));
    if (change == "short block") --size;
    QVERIFY(QFile::remove(path));
    // Using the same name puts the new file at the path already held in `name`, now with a section
    // 64 bytes larger than the size asked for earlier.
    if (change == "grew") Attached("changing", record_ + QByteArray(64, '\0'));
    QVERIFY(!GetFileVersionInfoA(name.constData(), 0, size, block.data()));
}

void TestVersionFunctions::programCarriesItsRecord_data() {
    QTest::addColumn<QString>("path");
    const QString program = qEnvironmentVariable("VANTREL_SERVER");
    const QString stripped = dir_.filePath("stripped");
    // strip writes its result to a new file and leaves the program alone. This row shows that the
    // record survives the removal of symbols.
    QVERIFY(RunProgram("strip", {"-o", stripped, program}));
    QTest::newRow("the program") << program;
    QTest::newRow("a stripped copy") << stripped;
}

void TestVersionFunctions::programCarriesItsRecord() {
    QFETCH(QString, path);

    const auto block = LoadBlock(path);
    QVERIFY(block);
    const auto bytes = Query(*block, "\\");
    QVERIFY(bytes);
    QCOMPARE(bytes->size(), qsizetype(sizeof(VS_FIXEDFILEINFO)));
    const VS_FIXEDFILEINFO fixed = FixedPart(*bytes);
    QCOMPARE(fixed.dwSignature, 0xFEEF04BDu);
    QCOMPARE(fixed.dwStrucVersion, 0x00010000u);
    // Each half packs two 16-bit parts, the higher one first: 0x00010004 is 1.4 and 0x00000009 is
    // 0.9, together 1.4.0.9.
    QCOMPARE(fixed.dwFileVersionMS, 0x00010004u);
    QCOMPARE(fixed.dwFileVersionLS, 0x00000009u);
    QCOMPARE(fixed.dwProductVersionMS, 0x00010004u);
    QCOMPARE(fixed.dwProductVersionLS, 0x00000009u);
    QCOMPARE(fixed.dwFileFlagsMask, 0x3Fu);
    QCOMPARE(fixed.dwFileFlags, 0u);
    QCOMPARE(fixed.dwFileOS, 4u);
    QCOMPARE(fixed.dwFileType, 1u);
    // Two little-endian words, 0x0409 and 0x04E4: the same language and code page that name the
    // string table 040904E4.
    QCOMPARE(Query(*block, "\\VarFileInfo\\Translation"), QByteArray::fromHex("0904e404"));
    // This string is present and empty, unlike the keys in the loop below, which must not be found
    // at all.
    QCOMPARE(QueryString(*block, "LegalTrademarks"), QByteArray(""));
    QCOMPARE(QueryString(*block, "OriginalFilename"), QByteArray("VantrelSrv.exe"));
    for (const char* key : {"ProductDescription", "PrivateBuild", "SpecialBuild"})
        QCOMPARE(QueryString(*block, key), std::nullopt);
}

void TestVersionFunctions::moduleFileNameNeedsRoomForTheTerminator_data() {
    QTest::addColumn<int>("room"); // characters beyond the path's length
    QTest::addColumn<bool>("ownModule");
    QTest::addColumn<bool>("fits");
    QTest::newRow("room for the terminator") << 1 << true << true;
    QTest::newRow("no room for the terminator") << 0 << true << false;
    QTest::newRow("another module") << 1 << false << false;
}

void TestVersionFunctions::moduleFileNameNeedsRoomForTheTerminator() {
    QFETCH(int, room);
    QFETCH(bool, ownModule);
    QFETCH(bool, fits);

    const QString ownPath = QCoreApplication::applicationFilePath();
    const QByteArray own = QFile::encodeName(ownPath);
    // The limit is given in UTF-16 units, whereas the returned length, compared below, is in
    // bytes. The two differ when the path has characters outside ASCII.
    const DWORD characters = DWORD(ownPath.size() + room);
    // Filled with 'x' so that an empty result in the row without room proves that the call wrote a
    // terminator at the start.
    QByteArray buffer(qsizetype(PathBufferSize(characters)), 'x');
    // Its address serves as a handle that is not null and does not belong to this program.
    static int otherModule;
    const DWORD length = GetModuleFileNameA(ownModule ? nullptr : &otherModule, buffer.data(), characters);
    QCOMPARE(length, fits ? DWORD(own.size()) : 0u);
    QCOMPARE(QByteArray(buffer.constData()), fits        ? own
                                             : ownModule ? QByteArray()
                                                         : QByteArray(buffer.constData()));
}

void TestVersionFunctions::pathCharactersCountAsUtf16Units_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("units");
    QTest::newRow("ASCII") << QByteArray("/opt/v") << 6;
    QTest::newRow("two-byte letters") << QByteArray("/caf\xC3\xA9/\xC3\xA9") << 7;
    QTest::newRow("three-byte letter") << QByteArray("\xE2\x82\xAC") << 1;
    QTest::newRow("beyond the BMP: a pair") << QByteArray("a\xF0\x9F\x98\x80") << 3;
    // From here on the bytes are not valid UTF-8, and each of them counts as one unit: the
    // overlong forms C0 AF and E0 80 AF give 2 + 3 = 5.
    QTest::newRow("Latin-1 byte, not UTF-8") << QByteArray("caf\xE9") << 4;
    QTest::newRow("stray continuation bytes") << QByteArray("\x80\xBF") << 2;
    QTest::newRow("sequence cut short") << QByteArray("\xE2\x82") << 2;
    QTest::newRow("overlong form") << QByteArray("\xC0\xAF\xE0\x80\xAF") << 5;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << 3;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 4;
}

void TestVersionFunctions::pathCharactersCountAsUtf16Units() {
    QFETCH(QByteArray, utf8);
    QFETCH(int, units);
    QCOMPARE(Utf16Length({utf8.constData(), std::size_t(utf8.size())}), std::size_t(units));
    // Where the text is UTF-8, the count is the one Qt gives for the path.
    const QString decoded = QString::fromUtf8(utf8);
    if (!decoded.contains(QChar::ReplacementCharacter)) QCOMPARE(decoded.size(), units);
}

QTEST_GUILESS_MAIN(TestVersionFunctions)
#include "tst_VersionFunctions.moc"
