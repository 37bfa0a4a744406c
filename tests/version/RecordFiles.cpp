/*
 * Makes, attaches, extracts and edits version records for the tests. GenerateRecord and
 * AttachRecord write their input to a temporary directory and hand it to an outside program
 * through RunProgram, and ExtractRecord reads back what objcopy writes there. Each directory is
 * removed when its function returns, so results are read into memory first. NodeOffset and
 * PatchWord then work on those bytes, to find a node and overwrite a word in it.
 */
#include "RecordFiles.h"

#include "VersionRecord.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtDebug>

const QString kFixedPart = QStringLiteral("[Fixed]\n"
                                          "Signature = FEEF04BD\n"
                                          "StrucVersion = 00010000\n"
                                          "FileVersion = 2.5.1.3\n"
                                          "ProductVersion = 7.8.9.10\n"
                                          "FileFlagsMask = 3F\n"
                                          "FileFlags = 0\n"
                                          "FileOS = 4\n"
                                          "FileType = 1\n");
// FileVersion and ProductVersion occur here as text and in the fixed part as numbers, with
// different values, so a test can tell which one was read.
const QString kStringTable = QStringLiteral("[StringFileInfo 040904E4]\n"
                                            "CompanyName = Company\n"
                                            "FileDescription = Description\n"
                                            "FileVersion = File version\n"
                                            "InternalName = Internal\n"
                                            "LegalCopyright = Copyright\n"
                                            "LegalTrademarks = Trademarks\n"
                                            "OriginalFilename = Original\n"
                                            "ProductName = Product\n"
                                            "ProductVersion = Product version\n"
                                            "Comments = Remark\n");
const QString kTranslation = QStringLiteral("[VarFileInfo]\n"
                                            "Translation = 0409 04E4\n");

QString BaseDescription() {
    return kFixedPart + kStringTable + kTranslation;
}

QString RecordSection() {
    // The length is passed along, so the conversion does not depend on a terminator.
    return QString::fromLatin1(kVersionRecordSection.data(), kVersionRecordSection.size());
}

QString ProbePath() {
    return QStringLiteral(VANTREL_PROBE);
}

QString GeneratorPath() {
    return QStringLiteral(VANTREL_RECORD_GEN);
}

// Success takes a normal exit with code 0 within 10 seconds. A program that cannot start fails in
// waitForFinished, and one still running is killed when `process` is destroyed. Empty output is
// still a success, distinct from nullopt.
std::optional<QByteArray> RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << program << arguments << "failed:" << process.readAllStandardError();
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // The file is closed on return, which flushes it before the next program opens it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

std::optional<QByteArray> GenerateRecord(const QString& description) {
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("record.verinfo"));
    const QString out = dir.filePath(QStringLiteral("record.bin"));
    // The checks run in order and stop at the first failure, so the generator never starts without
    // its input file.
    if (!dir.isValid() || !WriteFile(in, description.toUtf8()) || !RunProgram(GeneratorPath(), {in, out}))
        return std::nullopt;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

bool AttachRecord(const QByteArray& record, const QString& target, const QString& source) {
    QTemporaryDir dir;
    const QString recordFile = dir.filePath(QStringLiteral("record.bin"));
    return dir.isValid() && WriteFile(recordFile, record) &&
           RunProgram(QStringLiteral("objcopy"),
                      {QStringLiteral("--add-section"), RecordSection() + u'=' + recordFile, source, target});
}

std::optional<QByteArray> ExtractRecord(const QString& file) {
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("record.bin"));
    // Binary output limited to one section gives that section's bare contents, without ELF
    // headers.
    if (!dir.isValid() || !RunProgram(QStringLiteral("objcopy"),
                                      {QStringLiteral("-O"), QStringLiteral("binary"),
                                       QStringLiteral("--only-section=") + RecordSection(), file, record}))
        return std::nullopt;
    QFile bytes(record);
    if (!bytes.open(QIODevice::ReadOnly)) return std::nullopt;
    return bytes.readAll();
}

// Searches for the key as little-endian UTF-16 with its terminator, so a longer key that merely
// begins with it does not match. The first match at a fitting offset wins.
qsizetype NodeOffset(const QByteArray& record, const QString& key) {
    QByteArray utf16;
    for (const QChar c : key + QChar(0)) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    // Keys start right after a header, and headers on 4-byte boundaries.
    for (qsizetype at = record.indexOf(utf16); at >= 0; at = record.indexOf(utf16, at + 1))
        if (at % 4 == kRecordNodeHeader % 4) return at - qsizetype(kRecordNodeHeader);
    return -1;
}

// Stores the low byte first, so 0x1234 becomes 34 12. Both bytes must already lie within the
// array.
void PatchWord(QByteArray& bytes, qsizetype at, quint16 word) {
    bytes[at] = char(word & 0xFF);
    bytes[at + 1] = char(word >> 8);
}
