// The reader on help files that halibut, a help compiler we did not write, makes from sources kept
// here: compiled when the test runs, then read back and compared with what the source says.

#include "HelpText.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cctype>

namespace {

// The unsigned char parameter keeps std::tolower defined for the bytes of UTF-8 characters, which
// a signed char would pass as negative numbers.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The first match wins, and nullopt means no topic bears exactly this title.
std::optional<std::size_t> TopicTitled(const THelpFile& file, const std::string& title) {
    for (std::size_t i = 0; i < file.TopicCount(); ++i)
        if (file.Topic(i).title == title) return i;
    return std::nullopt;
}

// Compares whole runs, so a word is found only where its formatting sets it apart from its
// neighbours. The pointer refers into `topic` and lives no longer than it; null when no run
// matches.
const TRun* RunWithText(const TTopic& topic, const std::string& text) {
    for (const TParagraph& paragraph : topic.paragraphs)
        for (const TRun& run : paragraph.runs)
            if (run.text == text) return &run;
    return nullptr;
}

} // namespace

// Qt Test calls initTestCase first and skips the rest if it fails, so the other tests use file_
// without checking it. They only read it.
class TestHalibut : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void titles();
    void text();
    void formatting();
    void everyCrossReferenceJumpsToItsTopic();
    void index();

private:
    QTemporaryDir folder_;
    std::unique_ptr<THelpFile> file_;
};

void TestHalibut::initTestCase() {
    const QString output = folder_.filePath("guide.hlp");
    QProcess halibut;
    halibut.start(VANTREL_HALIBUT, {"--winhelp=" + output, VANTREL_SOURCE_DIR "/halibut/guide.but"});
    // False also when the compiler never started, so a missing program fails here and not at the
    // exit code.
    QVERIFY(halibut.waitForFinished(30000));
    QVERIFY2(halibut.exitCode() == 0, halibut.readAllStandardError().constData());
    THelpOpenResult result = THelpFile::Open(output.toStdString());
    QVERIFY2(result.file, result.error.c_str());
    file_ = std::move(result.file);
}

void TestHalibut::titles() {
    QCOMPARE(file_->Title(), "Vantrel Test Guide");
    QCOMPARE(file_->Copyright(), "Copyright 2026 the test authors.");
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < file_->TopicCount(); ++i)
        titles.push_back(file_->Topic(i).title);
    // Compared in file order, which the other tests rely on when they ask for topic 1, 2 or 4 by
    // number.
    QCOMPARE(titles,
             std::vector<std::string>({"Contents", "Chapter 1: Serving a file", "Section 1.1: Stopping",
                                       "Chapter 2: Measuring a link", "Section 2.1: One client"}));
    QCOMPARE(file_->ContentsTopic(), std::size_t{0});
    for (std::size_t i = 0; i < file_->TopicCount(); ++i) {
        // Browsing is one chain through all five topics: 0 has nothing before it, 4 nothing after
        // it, and the condition keeps i - 1 from wrapping at 0.
        QCOMPARE(file_->Topic(i).browsePrevious, i == 0 ? std::nullopt : std::optional(i - 1));
        QCOMPARE(file_->Topic(i).browseNext,
                 i + 1 == file_->TopicCount() ? std::nullopt : std::optional(i + 1));
    }
}

void TestHalibut::text() {
    QCOMPARE(PlainText(file_->Topic(2)),
             "Section 1.1: Stopping\n"
             "Stop closes the listener. Back to chapter 1, or on to section 2.1.\n");
    const std::string serving = PlainText(file_->Topic(1));
    // The accented letter and the curly quotes match only if the reader hands text out in the
    // encoding of these literals, whatever the file stores.
    QVERIFY2(serving.find(
                 "Press Start to serve. The file is sent whole, in one piece, to every client.\n"
                 "nc HOST PORT | wc -c\n"
                 "socat -u TCP:HOST:PORT -\n"
                 "Its name may be Vantrel.hlp; caf\u00e9 and \u2018quoted\u2019 text keep their characters.\n"
                 "\u2022\tFirst bullet, with an index term.\n"
                 "\u2022\tSecond bullet.\n") != std::string::npos,
             serving.c_str());
    QVERIFY(PlainText(file_->Topic(4)).ends_with("1.\tConnect.\n2.\tRead until the end.\n"));
}

void TestHalibut::formatting() {
    const TTopic& serving = file_->Topic(1);
    // Gives the font of the run that is exactly `text`. It dereferences RunWithText's answer, so
    // the run must exist.
    const auto font = [&](const std::string& text) {
        return file_->Fonts().at(RunWithText(serving, text)->font);
    };
    QVERIFY(RunWithText(serving, "Start") && RunWithText(serving, "whole") && RunWithText(serving, "Press "));
    QVERIFY(font("Start").italic && !font("Start").bold);
    QVERIFY(font("whole").bold && !font("whole").italic);
    QVERIFY(!font("Press ").bold && !font("Press ").italic);
    QCOMPARE(font("nc HOST PORT | wc -c").family, TFontFamily::Modern);
    QCOMPARE(font("Vantrel.hlp").face, "Courier New");
    QVERIFY(font("Press ").family != TFontFamily::Modern);
    QVERIFY(file_->Fonts().at(file_->Topic(1).paragraphs[0].runs[0].font).pointSize >
            font("Press ").pointSize); // the heading's

    const TParagraph& heading = serving.paragraphs.at(0);
    QVERIFY(heading.nonScrolling);
    // The bullet is a run of its own, apart from the tab after it. at(0) throws on a paragraph
    // without runs instead of reading past the end.
    const auto bullet = std::find_if(serving.paragraphs.begin(), serving.paragraphs.end(),
                                     [](const TParagraph& p) { return p.runs.at(0).text == "\u2022"; });
    QVERIFY(bullet != serving.paragraphs.end());
    QVERIFY(!bullet->nonScrolling);
    // A hanging indent: with a leftIndent of 36 the first line begins at 36 - 18 = 18, so the
    // bullet stands left of the lines that follow.
    QVERIFY(bullet->leftIndent > 0 && bullet->firstLineIndent == -bullet->leftIndent / 2);
    QCOMPARE(bullet->tabs.size(), std::size_t{1});
}

void TestHalibut::everyCrossReferenceJumpsToItsTopic() {
    int jumps = 0;
    for (std::size_t i = 0; i < file_->TopicCount(); ++i) {
        for (const TSeenHotspot& seen : Hotspots(file_->Topic(i))) {
            // Checked first because the title lookup below dereferences it.
            QVERIFY2(seen.hotspot.topic, seen.text.c_str());
            QCOMPARE(seen.hotspot.kind, THotspotKind::Jump);
            const std::string& target = file_->Topic(*seen.hotspot.topic).title;
            // "chapter 2" names "Chapter 2: Measuring a link"; the contents list names it in full.
            QVERIFY2(Lower(target).starts_with(Lower(seen.text)), (seen.text + " -> " + target).c_str());
            ++jumps;
        }
    }
    // Without a count the loops would also pass on a file whose hotspots had all been lost.
    QCOMPARE(jumps, 10); // as many as the source's \k references and contents entries
    // The second jump of section 1.1, after the one back to chapter 1.
    QCOMPARE(Hotspots(file_->Topic(2)).at(1).hotspot.topic, TopicTitled(*file_, "Section 2.1: One client"));
}

void TestHalibut::index() {
    std::vector<std::pair<std::string, std::vector<std::string>>> index;
    for (const TKeyword& keyword : file_->Keywords()) {
        std::vector<std::string> titles;
        for (const std::size_t topic : keyword.topics)
            titles.push_back(file_->Topic(topic).title);
        index.emplace_back(keyword.word, titles);
    }
    // The order counts too: "Stop" comes before "another entry" because capitals have lower byte
    // values than small letters.
    const decltype(index) expected{{"Stop", {"Section 1.1: Stopping"}},
                                   {"another entry", {"Chapter 1: Serving a file"}},
                                   {"index term, main", {"Chapter 1: Serving a file"}},
                                   {"one client", {"Chapter 2: Measuring a link"}}};
    QCOMPARE(index, expected);
}

QTEST_GUILESS_MAIN(TestHalibut)
#include "tst_halibut.moc"
