// TVersionInfo read end to end: the probe program, carrying a record made by the generator,
// reads its own file through the real functions and shows what it found.

#include "RecordFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What the probe prints when it finds nothing. The tests compare whole lists, so the order here
// must match the probe's output line by line.
const QStringList kEmpty = {
    "Signature=",
    "MajorVersion=",
    "MinorVersion=",
    "ReleaseNumber=",
    "BuildNumber=",
    "FileDescription=",
    "FileVersion=",
    "InternalName=",
    "LegalCopyright=",
    "ProductDescription=",
    "CompanyName=",
    "LegalTrademarks=",
    "OriginalFileName=",
    "ProductName=",
    "Comments=",
    "ProductVersion=",
    "DebugFlag=false",
    "PreReleaseFlag=false",
    "PrivateBuildFlag=false",
    "SpecialBuildFlag=false",
};

/// `values` with the lines of `changes` put in place of those of the same names.
QStringList With(QStringList values, const QStringList& changes) {
    // The name is compared together with its '=', so one that merely begins another cannot match
    // it. Replacing in place keeps the order of the lines. An unknown name aborts the run, since a
    // misspelt change would otherwise go unnoticed.
    for (const QString& change : changes) {
        const QString name = change.section(u'=', 0, 0) + u'=';
        const auto line =
            std::find_if(values.begin(), values.end(), [&](const QString& v) { return v.startsWith(name); });
        if (line == values.end()) qFatal("no value %s", qPrintable(name));
        *line = change;
    }
    return values;
}

const QStringList kStringsOfBase = {
    "FileDescription=Description",    "FileVersion=File version", "InternalName=Internal",
    "LegalCopyright=Copyright",       "CompanyName=Company",      "LegalTrademarks=Trademarks",
    "OriginalFileName=Original",      "ProductName=Product",      "Comments=Remark",
    "ProductVersion=Product version",
};
// The signature is shown as 16 hexadecimal digits, padded with zeros on the left.
const QStringList kFixedOfBase = {"Signature=00000000FEEF04BD", "MajorVersion=2", "MinorVersion=5",
                                  "ReleaseNumber=1", "BuildNumber=3"};
// Must stay below the lists it is built from: objects at namespace scope in one source file are
// initialised from top to bottom.
const QStringList kBase = With(kEmpty, kFixedOfBase + kStringsOfBase);

/// The description with each pair's first text replaced by its second, which must be there.
QString Edited(const QList<QPair<QString, QString>>& edits) {
    // Edits apply one after another, each to the first match in the text as the previous ones left
    // it. Text that is not found aborts the run, so a row cannot pass by testing the unedited
    // description.
    QString description = BaseDescription();
    for (const auto& [from, to] : edits) {
        if (!description.contains(from)) qFatal("the description holds no \"%s\"", qPrintable(from));
        description.replace(description.indexOf(from), from.size(), to);
    }
    return description;
}

/// The four parts of the program's version (VANTREL_VERSION, from its record's description) and the
/// version as text, as the probe shows them.
QStringList OwnVersion() {
    const QStringList parts = QStringLiteral(VANTREL_VERSION).split(u'.');
    if (parts.size() != 4) qFatal("VANTREL_VERSION is not four numbers: %s", VANTREL_VERSION);
    return {"MajorVersion=" + parts[0], "MinorVersion=" + parts[1], "ReleaseNumber=" + parts[2],
            "BuildNumber=" + parts[3], "FileVersion=" VANTREL_VERSION};
}

/// A path of exactly `length` characters (UTF-16 units) inside `base`, through the folder `first`
/// when one is given, its folders made.
QString PathOfLength(const QString& base, int length, const QString& first = {}) {
    // Links are resolved first, so that the length counted is that of the real path. `length` must
    // exceed the folder's length by at least 2, for a slash and one letter.
    QString folder = QFileInfo(base).canonicalFilePath();
    if (!first.isEmpty()) {
        folder += u'/' + first;
        QDir().mkpath(folder);
    }
    // Long paths are split up because Linux file systems commonly limit one name to 255 bytes.
    // With a folder of 20 characters and a length of 260, 240 remain, so one folder of 100 letters
    // and its slash are added, making 121. The file name then gets 138 letters: 121 + 1 + 138 =
    // 260.
    while (length - folder.size() > 200) {
        folder += u'/' + QString(100, u'd');
        QDir().mkpath(folder);
    }
    return folder + u'/' + QString(length - folder.size() - 1, u'p');
}

/// What the probe at `probe` shows, one value a line, once it carries the record of
/// `description` ("" for none, "program" for VantrelSrv's own); empty if it could not be run.
QStringList ValuesReadAt(const QString& probe, const QString& description) {
    // A failure to copy, attach or run gives an empty list. No row expects one, as even a probe
    // without a record prints every name, so such failures show up as mismatches.
    if (description.isEmpty()) {
        if (!QFile::copy(ProbePath(), probe)) return {};
    } else {
        // The program's own section as the linker left it there.
        const auto record = description == "program" ? ExtractRecord(qEnvironmentVariable("VANTREL_SERVER"))
                                                     : GenerateRecord(description);
        if (!record || !AttachRecord(*record, probe)) return {};
    }
    const auto output = RunProgram(probe, {});
    // Skipping empty parts drops the piece after the final line break.
    return output ? QString::fromUtf8(*output).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

} // namespace

// Both tests build a probe at a chosen path, run it and compare everything it prints. A fresh
// temporary folder for each row keeps probes from meeting and removes them afterwards.
class TestVersionInfo : public QObject {
    Q_OBJECT
private slots:
    void readsTheRecordOfItsOwnFile_data();
    void readsTheRecordOfItsOwnFile();
    void pathLimitCountsCharacters_data();
    void pathLimitCountsCharacters();
};

void TestVersionInfo::readsTheRecordOfItsOwnFile_data() {
    QTest::addColumn<QString>("description"); // "" for none, "program" for VantrelSrv's own record
    QTest::addColumn<int>("pathLength");      // 0 for a short path
    QTest::addColumn<QStringList>("expected");

    // These must match the lines of the base description exactly, since Edited looks for them as
    // plain text.
    const QString flagsMask = "FileFlagsMask = 3F", flags = "FileFlags = 0";
    QTest::newRow("the program's own record")
        << "program" << 0
        << With(kEmpty,
                OwnVersion() +
                    QStringList{
                        "Signature=00000000FEEF04BD", "FileDescription=Server for the Vantrel Client",
                        "InternalName=VantrelSrv", "LegalCopyright=Copyright © 2026 Vantrel Test Tools",
                        "CompanyName=Vantrel Test Tools", "OriginalFileName=VantrelSrv.exe",
                        "ProductName=Vantrel",
                        "Comments=Serves one test file to every client that connects, for timing the link.",
                        "ProductVersion=1.0.0.0"});
    // A flag counts when its bit is set in the mask as well: 3F under 01 leaves 01, which is
    // debug.
    QTest::newRow("flags 3F under mask 01: only debug")
        << Edited({{flagsMask, "FileFlagsMask = 01"}, {flags, "FileFlags = 3F"}}) << 0
        << With(kBase, {"DebugFlag=true"});
    // Bits 04 and 10 have no line in the probe's output, so setting either one changes nothing.
    QTest::newRow("only the patched bit") << Edited({{flags, "FileFlags = 04"}}) << 0 << kBase;
    QTest::newRow("only the inferred bit") << Edited({{flags, "FileFlags = 10"}}) << 0 << kBase;
    QTest::newRow("every flag") << Edited({{flags, "FileFlags = 3F"}}) << 0
                                << With(kBase, {"DebugFlag=true", "PreReleaseFlag=true",
                                                "PrivateBuildFlag=true", "SpecialBuildFlag=true"});
    // 22 is 02 for pre-release plus 20 for special build; in the next row, 09 is 01 for debug plus
    // 08 for private build.
    QTest::newRow("pre-release and special build")
        << Edited({{flags, "FileFlags = 22"}}) << 0
        << With(kBase, {"PreReleaseFlag=true", "SpecialBuildFlag=true"});
    QTest::newRow("debug and private build") << Edited({{flags, "FileFlags = 09"}}) << 0
                                             << With(kBase, {"DebugFlag=true", "PrivateBuildFlag=true"});
    // The largest value of a 16-bit part, in both halves of one word, shows that the parts are
    // neither mixed up nor read as signed. The text FileVersion is a separate string and keeps its
    // value.
    QTest::newRow("version 65535.65535.0.0")
        << Edited({{"FileVersion = 2.5.1.3", "FileVersion = 65535.65535.0.0"}}) << 0
        << With(kBase, {"MajorVersion=65535", "MinorVersion=65535", "ReleaseNumber=0", "BuildNumber=0"});
    QTest::newRow("signature padded, upper case") << Edited({{"Signature = FEEF04BD", "Signature = 0ABC"}})
                                                  << 0 << With(kBase, {"Signature=0000000000000ABC"});
    // The numbers come from the fixed part and are still read, while strings are taken from the
    // table 040904E4 alone.
    QTest::newRow("strings under 040904B0: all empty")
        << Edited({{"StringFileInfo 040904E4", "StringFileInfo 040904B0"}}) << 0
        << With(kEmpty, kFixedOfBase);
    // The search has to go on past a table with another name and must not take ProductName from
    // it.
    QTest::newRow("the right table after another")
        << Edited({{"[StringFileInfo 040904E4]",
                    "[StringFileInfo 040904B0]\nProductName = Wrong\n[StringFileInfo 040904E4]"}})
        << 0 << kBase;
    QTest::newRow("key in other letter case")
        << Edited({{"OriginalFilename = ", "ORIGINALFILENAME = "}}) << 0 << kBase;
    QTest::newRow("CompanyName missing between its neighbours")
        << Edited({{"CompanyName = Company\n", ""}}) << 0 << With(kBase, {"CompanyName="});
    QTest::newRow("ProductDescription present")
        << Edited({{"Comments = Remark\n", "Comments = Remark\nProductDescription = Blurb\n"}}) << 0
        << With(kBase, {"ProductDescription=Blurb"});
    // An empty string and a missing one look alike in the output, as the CompanyName row shows.
    QTest::newRow("a present empty value")
        << Edited({{"ProductName = Product", "ProductName ="}}) << 0 << With(kBase, {"ProductName="});
    QTest::newRow("no fixed part") << Edited({{kFixedPart, ""}}) << 0 << With(kEmpty, kStringsOfBase);
    QTest::newRow("no record") << QString() << 0 << kEmpty;
    // 260 characters, not counting a terminator, are the longest path that works. One more and
    // nothing is read, although the file carries the same record.
    QTest::newRow("path of 260 characters") << BaseDescription() << 260 << kBase;
    QTest::newRow("path of 261 characters") << BaseDescription() << 261 << kEmpty;
}

void TestVersionInfo::readsTheRecordOfItsOwnFile() {
    QFETCH(QString, description);
    QFETCH(int, pathLength);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString probe = pathLength ? PathOfLength(dir.path(), pathLength) : dir.filePath("probe");
    // Checks the helper itself, since a path of the wrong length would make the limit rows
    // meaningless.
    if (pathLength) QCOMPARE(probe.size(), pathLength);
    QCOMPARE(ValuesReadAt(probe, description), expected);
}

void TestVersionInfo::pathLimitCountsCharacters_data() {
    QTest::addColumn<int>("pathLength");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("expected");
    // Each accented letter is one unit but two bytes in UTF-8, so the path of 260 units takes at
    // least 290 bytes and would fail a limit counted in bytes. The character beyond the BMP is two
    // units, so 261 units hold at most 260 characters and would pass a limit counted in code
    // points.
    const QString accented(30, u'\u00E9'), beyondTheBmp = QStringLiteral("\U0001F600");
    QTest::newRow("260 characters, 30 of them two bytes long") << 260 << accented << kBase;
    QTest::newRow("261 characters, 30 of them two bytes long") << 261 << accented << kEmpty;
    QTest::newRow("260 units, one character beyond the BMP") << 260 << beyondTheBmp << kBase;
    QTest::newRow("261 units, one character beyond the BMP") << 261 << beyondTheBmp << kEmpty;
}

void TestVersionInfo::pathLimitCountsCharacters() {
    QFETCH(int, pathLength);
    QFETCH(QString, folder);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString probe = PathOfLength(dir.path(), pathLength, folder);
    QCOMPARE(probe.size(), pathLength);
    QCOMPARE(ValuesReadAt(probe, BaseDescription()), expected);
}

QTEST_GUILESS_MAIN(TestVersionInfo)
#include "tst_VersionInfo.moc"
