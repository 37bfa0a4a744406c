// The record generator: the bytes it writes, checked against the published VS_VERSIONINFO
// layout rather than against our own parser, and the descriptions it refuses.

#include "RecordFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Checks the generator from outside, by its output file, exit code and error text. Qt Test runs
// each private slot as a test and calls the one ending in _data first, to supply the rows of its
// namesake.
class TestRecordGenerator : public QObject {
    Q_OBJECT
private slots:
    void writesThePublishedLayout();
    void refusesBadDescriptions_data();
    void refusesBadDescriptions();
};

void TestRecordGenerator::writesThePublishedLayout() {
    const auto record = GenerateRecord("[Fixed]\n"
                                       "Signature = FEEF04BD\n"
                                       "StrucVersion = 00010000\n"
                                       "FileVersion = 1.2.3.4\n"
                                       "ProductVersion = 5.6.7.8\n"
                                       "FileFlagsMask = 3F\n"
                                       "FileFlags = 1\n"
                                       "FileOS = 4\n"
                                       "FileType = 1\n"
                                       "[StringFileInfo 040904E4]\n"
                                       "A = BC\n"
                                       "[VarFileInfo]\n"
                                       "Translation = 0409 04E4\n");
    // Ends the test here when generation failed, before the optional is dereferenced below.
    QVERIFY(record);
    // Each node: wLength, wValueLength, wType, UTF-16 key and terminator, padding to 4 bytes, value.
    const QByteArray expected = QByteArray::fromHex(
        // VS_VERSION_INFO: 240 bytes, a 52-byte binary value
        "f000 3400 0000"
        "5600 5300 5f00 5600 4500 5200 5300 4900 4f00 4e00 5f00 4900 4e00 4600 4f00 0000 0000"
        // VS_FIXEDFILEINFO
        "bd04effe 00000100 02000100 04000300 06000500 08000700 3f000000 01000000 04000000 01000000"
        "00000000 00000000 00000000"
        // StringFileInfo: 78 bytes, text
        "4e00 0000 0100"
        "5300 7400 7200 6900 6e00 6700 4600 6900 6c00 6500 4900 6e00 6600 6f00 0000"
        // 040904E4: 42 bytes
        "2a00 0000 0100"
        "3000 3400 3000 3900 3000 3400 4500 3400 0000"
        // A: 18 bytes, a value of three UTF-16 units with its terminator
        "1200 0300 0100"
        "4100 0000 0000"
        "4200 4300 0000 0000"
        // VarFileInfo: 68 bytes
        "4400 0000 0100"
        "5600 6100 7200 4600 6900 6c00 6500 4900 6e00 6600 6f00 0000 0000"
        // Translation: 36 bytes, a 4-byte binary value
        "2400 0400 0000"
        "5400 7200 6100 6e00 7300 6c00 6100 7400 6900 6f00 6e00 0000 0000"
        "0904 e404");
    // Compared as spaced hex, so a mismatch prints readable bytes.
    QCOMPARE(record->toHex(' '), expected.toHex(' '));
}

// Each message is a fragment that the error output must contain. Most name the line, so the rows
// also check that lines are counted from 1 and that headers count.
void TestRecordGenerator::refusesBadDescriptions_data() {
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("message");

    QTest::newRow("entry before any header")
        << QByteArray("Signature = 1\n") << "line 1: entry before any header";
    QTest::newRow("unknown header") << QByteArray("[Strings]\n") << "line 1: unknown header";
    QTest::newRow("line without a value")
        << QByteArray("[Fixed]\nSignature\n") << "line 2: expected key = value";
    QTest::newRow("unknown field") << QByteArray("[Fixed]\nColour = 1\n") << "line 2: no such field";
    QTest::newRow("repeated fixed part") << QByteArray("[Fixed]\n[Fixed]\n") << "line 2: repeated header";
    // Nine hex digits, 33 bits: one more than the field holds.
    QTest::newRow("number past 32 bits")
        << QByteArray("[Fixed]\nSignature = 1FFFFFFFF\n") << "line 2: not a number";
    // Numbers are hexadecimal without a prefix, as in 3F, so the x is refused.
    QTest::newRow("C prefix") << QByteArray("[Fixed]\nFileFlags = 0x3F\n") << "line 2: not a number";
    QTest::newRow("three version numbers")
        << QByteArray("[Fixed]\nFileVersion = 1.2.3\n") << "line 2: not a version";
    // Too many parts are reported differently from too few, which the row above expects as "not a
    // version".
    QTest::newRow("five version numbers")
        << QByteArray("[Fixed]\nFileVersion = 1.2.3.4.5\n") << "line 2: not a number";
    // 65535 is the largest part that fits in 16 bits.
    QTest::newRow("version number past 16 bits")
        << QByteArray("[Fixed]\nFileVersion = 1.2.3.65536\n") << "line 2: not a number";
    // C3 opens a two-byte sequence, but a line break follows instead of the second byte.
    QTest::newRow("not UTF-8") << QByteArray("[StringFileInfo 040904E4]\nA = \xC3\n") << "line 2: not UTF-8";
    // These three bytes would spell a slash, U+002F, which UTF-8 allows only in its one-byte form.
    QTest::newRow("overlong UTF-8") << QByteArray("[StringFileInfo 040904E4]\nA = \xE0\x80\xAF\n")
                                    << "line 2: not UTF-8";
    QTest::newRow("other entry in VarFileInfo")
        << QByteArray("[VarFileInfo]\nLanguage = 0409\n") << "line 2: VarFileInfo";
    // 40000 characters take 80000 bytes in UTF-16, past the limit of 65535, although the character
    // count alone would fit. The fault is in the whole record, so no line is expected.
    QTest::newRow("record past a 16-bit length")
        << "[StringFileInfo 040904E4]\nA = " + QByteArray(40000, 'x') + "\n"
        << "outgrows a 16-bit length";
}

// Starts the generator directly, since RunProgram would turn the expected failure into nullopt and
// keep the exit code and message from the test.
void TestRecordGenerator::refusesBadDescriptions() {
    QFETCH(QByteArray, description);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile in(dir.filePath("bad.verinfo"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(description);
    // Flushes the description to disk before the generator reads it.
    in.close();
    const QString out = dir.filePath("bad.bin");
    QProcess generator;
    generator.start(GeneratorPath(), {in.fileName(), out});
    QVERIFY(generator.waitForFinished(10000));
    QCOMPARE(generator.exitCode(), 1);
    const QString error = QString::fromUtf8(generator.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused description must leave no output file behind that a later step could take for a
    // record.
    QVERIFY(!QFile::exists(out));
}

// Runs under a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestRecordGenerator)
#include "tst_RecordGenerator.moc"
