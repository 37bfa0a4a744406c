// The reader on a help file that the Windows help compiler made at its highest compression (LZ77 and
// phrases): the help sample of Debian's wx3.2-examples, taken from the package when the test runs
// and checked against the project file and the document it was compiled from, which the package
// ships beside it. scripts/install-deps fetches the package, since the tests run without a network
// (and the Debian package's build has none); the test is skipped, as a whole, when it was not fetched.

#include "DebianSample.h"
#include "HelpText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::string Lower(const QString& text) {
    return text.toLower().toStdString();
}

} // namespace

class TestDebianHelp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void isHighlyCompressed();
    void titleAndContents();
    void everyLabelNamesItsTopic();
    void everyJumpLeadsToTheTopicItNames();
    void keywords();

private:
    QString Source(const QString& name) const;

    QTemporaryDir folder_;
    QString sample_; // the sample's folder, ending in a separator
    std::unique_ptr<THelpFile> file_;
};

void TestDebianHelp::initTestCase() {
    sample_ = ExtractDebianHelpSample(folder_.path());
    if (sample_.isEmpty()) QSKIP("the package was not fetched: scripts/install-deps test fetches it");
    const QString path = sample_ + "doc.hlp";
    QFile hlp(path);
    QVERIFY(hlp.open(QIODevice::ReadOnly));
    QCOMPARE(hlp.read(4), QByteArray("\x3F\x5F\x03\x00", 4));
    THelpOpenResult result = THelpFile::Open(path.toStdString());
    QVERIFY2(result.file, result.error.c_str());
    file_ = std::move(result.file);
}

QString TestDebianHelp::Source(const QString& name) const {
    QFile file(sample_ + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void TestDebianHelp::isHighlyCompressed() {
    QVERIFY(Source("doc.hpj").contains("COMPRESS=HIGH"));
    QVERIFY(file_->InternalFile("|Phrases"));
}

void TestDebianHelp::titleAndContents() {
    const QString project = Source("doc.hpj");
    const auto title = QRegularExpression("^TITLE=(.*)$", QRegularExpression::MultilineOption).match(project);
    const auto contents =
        QRegularExpression("^CONTENTS=(.*)$", QRegularExpression::MultilineOption).match(project);
    QVERIFY(title.hasMatch() && contents.hasMatch());
    QCOMPARE(file_->Title(), title.captured(1).trimmed().toStdString());
    QCOMPARE(file_->TopicByContext(contents.captured(1).trimmed().toStdString()), file_->ContentsTopic());
    QCOMPARE(file_->Topic(file_->ContentsTopic()).title, "Contents");
}

// Each chapter and section of the document is a topic under its label's context, titled as it is; a
// section's text is its topic's.
void TestDebianHelp::everyLabelNamesItsTopic() {
    const QRegularExpression heading(R"(\\(chapter|section)\{([^}]*)\}\\label\{([^}]*)\}(?:\n\n([^\n]*))?)");
    int labels = 0;
    for (const auto& match : heading.globalMatch(Source("doc.tex"))) {
        const auto topic = file_->TopicByContext(match.captured(3).toStdString());
        QVERIFY2(topic, qPrintable(match.captured(3)));
        const std::string title = match.captured(2).toStdString();
        QCOMPARE(file_->Topic(*topic).title, title);
        const std::string text = PlainText(file_->Topic(*topic));
        QCOMPARE(text.substr(0, title.size() + 1), title + "\n");
        if (match.captured(1) == "section")
            QVERIFY2(text.find("\n" + match.captured(4).toStdString() + "\n") != std::string::npos,
                     text.c_str());
        ++labels;
    }
    QCOMPARE(labels, 5);
}

void TestDebianHelp::everyJumpLeadsToTheTopicItNames() {
    int jumps = 0;
    for (std::size_t i = 0; i < file_->TopicCount(); ++i) {
        for (const TSeenHotspot& seen : Hotspots(file_->Topic(i))) {
            QVERIFY2(seen.hotspot.topic, seen.text.c_str());
            QCOMPARE(seen.hotspot.kind, THotspotKind::Jump);
            QCOMPARE(Lower(QString::fromStdString(file_->Topic(*seen.hotspot.topic).title)),
                     Lower(QString::fromStdString(seen.text)));
            ++jumps;
        }
    }
    QCOMPARE(jumps, 5); // the contents' two chapters, and the introduction's three sections
    const auto contentsJumps = Hotspots(file_->Topic(file_->ContentsTopic()));
    QCOMPARE(contentsJumps.at(0).hotspot.topic, file_->TopicByContext("intro"));
    QCOMPARE(contentsJumps.at(1).hotspot.topic, file_->TopicByContext("chapter2"));
}

void TestDebianHelp::keywords() {
    std::vector<std::pair<std::string, std::string>> index;
    for (const TKeyword& keyword : file_->Keywords()) {
        QCOMPARE(keyword.topics.size(), std::size_t{1});
        index.emplace_back(keyword.word, file_->Topic(keyword.topics[0]).title);
    }
    QCOMPARE(index, (std::vector<std::pair<std::string, std::string>>{{"About", "About"},
                                                                      {"Chapter 2", "Chapter 2"},
                                                                      {"Classes", "Classes"},
                                                                      {"Contents", "Contents"},
                                                                      {"Functions", "Functions"},
                                                                      {"Introduction", "Introduction"}}));
}

QTEST_GUILESS_MAIN(TestDebianHelp)
#include "tst_debianhelp.moc"
