#include "HelpFile.h"
#include "HelpWriter.h"

#include <QTest>

class TestHelpFile : public QObject {
    Q_OBJECT

private slots:
    void smoke();
};

void TestHelpFile::smoke() {
    THelpWriter writer;
    writer.SetTitle("T");
    writer.AddTopic("One", "one");
    writer.AddRecord(0, TRecordText().Text("Hello").EndParagraph());
    const auto result = THelpFile::FromBytes(writer.Build(), "x.hlp");
    QVERIFY2(result.file, result.error.c_str());
}

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
