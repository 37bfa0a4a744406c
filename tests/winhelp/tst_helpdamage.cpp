// Damaged and foreign files: each is refused with a message that names the file and what is wrong,
// and none costs much memory, however large the sizes it claims.

#include "HelpText.h"
#include "HelpWriter.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

// Builds small well-formed help files in memory, overwrites a few bytes at offsets found in them,
// and hands the result to the reader. A fixture is made once at start-up, StartOf or
// NameInDirectory locates a structure in it, and Patched or Shortened returns a changed copy, so
// the fixtures stay intact from row to row. The data slots collect such copies as rows, and the
// slot of the same name without the suffix opens them with THelpFile::FromBytes. The last slot
// goes through THelpFile::Open with real paths instead.
Q_DECLARE_METATYPE(TBytes)

namespace {

const std::string kName = "damaged.hlp";

// The text uses all three listed phrases, so damage to the phrase files shows up once a topic is
// expanded. Topic n jumps to (n + 1) % 3: 0 to 1, 1 to 2 and 2 back to 0. The font, titles and
// keywords are there because rows patch or shorten the internal files that hold them.
TBytes Fixture(TWriterOptions options) {
    THelpWriter writer(options);
    writer.SetTitle("Damage");
    writer.SetPhraseList({"the listener ", "serves ", "client"});
    writer.AddFont("Arial", 20, 0, 3, 0);
    writer.SetTitles(THelpWriter::TTitles::InBoth);
    for (int topic = 0; topic < 3; ++topic) {
        writer.AddTopic("Topic " + std::to_string(topic), "t" + std::to_string(topic));
        writer.AddRecord(static_cast<std::size_t>(topic), TRecordText()
                                                              .Text("the listener serves the client ")
                                                              .JumpTo("t" + std::to_string((topic + 1) % 3))
                                                              .Text("next")
                                                              .EndHotspot()
                                                              .EndParagraph());
        writer.AddKeyword("keyword " + std::to_string(topic), {static_cast<std::size_t>(topic)});
    }
    return writer.Build();
}

// The options are the minor version, LZ77 on or off, and the phrase kind. With LZ77 off, the
// fields of a topic record lie at fixed places in |TOPIC, where the rows below can patch them.
const TBytes kHall = Fixture({33, false, TPhraseKind::Hall});

/// Keywords that all name the same list of every topic: a small file, a large index.
TBytes SharedKeywordData() {
    // 2,000 keywords that each list 2,000 topics come to 4,000,000 references, although the list
    // is stored once.
    constexpr int kTopics = 2000;
    THelpWriter writer;
    std::vector<std::size_t> all;
    for (int topic = 0; topic < kTopics; ++topic) {
        all.push_back(writer.AddTopic("T", "t" + std::to_string(topic)));
        writer.AddRecord(all.back(), TRecordText().Text("x"));
    }
    // Only the first keyword gets the real list; the others start empty and are redirected to it
    // below. Numbering from 10000 keeps all the words the same length and in sorted order.
    for (int topic = 0; topic < kTopics; ++topic)
        writer.AddKeyword("k" + std::to_string(10000 + topic), topic == 0 ? all : std::vector<std::size_t>{});
    TBytes file = writer.Build();
    for (int topic = 1; topic < kTopics; ++topic) {
        const std::string entry = "k" + std::to_string(10000 + topic) + '\0';
        // The closing NUL is part of the search, so at + entry.size() is the first byte after the
        // word: two bytes of count, then four of data offset. The word has to be found, as a miss
        // would give the end of the file as the place to write.
        const auto at = std::search(file.begin(), file.end(), entry.begin(), entry.end()) - file.begin();
        // 2,000 is 0x07D0, stored low byte first as D0 07.
        file[at + entry.size()] = kTopics & 0xFF; // the count; the data offset is already 0
        file[at + entry.size() + 1] = kTopics >> 8;
        std::fill_n(file.begin() + at + entry.size() + 2, 4, 0);
    }
    return file;
}

/// A small file whose every byte of text is a run of its own: more model than the file may cost.
TBytes ManyRuns() {
    THelpWriter writer;
    writer.AddTopic("Tabs");
    TRecordText tabs;
    for (int i = 0; i < 200000; ++i)
        tabs.Tab();
    writer.AddRecord(0, tabs);
    return writer.Build();
}
// Packed with LZ77 and built on the earlier |Phrases table, which the old-phrase rows patch and
// kHall does not have.
const TBytes kOld = Fixture({21, true, TPhraseKind::Old});
/// A well-formed file whose one phrase of 60,000 bytes is used `uses` times, spread over `topics`
/// topics, padded to `padding` bytes so that 64 times its size would let all of it through.
TBytes OnePhraseManyTimes(int uses, int topics, std::size_t padding) {
    // With 330 uses in one topic the text comes to 19,800,000 bytes, and with 1,200 uses over 100
    // topics to 72,000,000, or 720,000 a topic. Paddings of 700,000 and 1,200,000 bytes put 64
    // times the file size at 44,800,000 and 76,800,000 or more, so a limit tied to the file's size
    // alone would not refuse either.
    THelpWriter writer({33, false, TPhraseKind::Hall});
    std::string phrase;
    for (int i = 0; i < 60000; ++i)
        phrase += "listener serves clients "[i % 24];
    writer.SetPhraseList({phrase});
    for (int topic = 0; topic < topics; ++topic) {
        writer.AddTopic("T" + std::to_string(topic));
        TRecordText text;
        // Deals the uses out in turn: of 1,200 uses over 100 topics, topic 0 takes numbers 0, 100,
        // 200 and so on, twelve in all.
        for (int use = topic; use < uses; use += topics)
            text.Text(phrase).EndParagraph();
        writer.AddRecord(static_cast<std::size_t>(topic), text);
    }
    writer.AddFile("|padding", TBytes(padding, 0x55));
    return writer.Build();
}

// The bytes of an internal file are a view into `file`, so subtracting the two pointers gives
// their offset, and the header is the 9 bytes before them. Neither result is checked: `file` must
// still be readable and must hold `name`, which is why offsets are taken from an undamaged
// fixture.
std::size_t HeaderOf(const TBytes& file, const std::string& name) {
    std::string error;
    const auto files = TInternalFiles::Read(file, error);
    return static_cast<std::size_t>(files->Find(name)->bytes.data() - file.data()) - 9;
}
std::size_t StartOf(const TBytes& file, const std::string& name) {
    return HeaderOf(file, name) + 9;
}
// Bytes 4 to 6 hold the offset low byte first; three of them are enough for a file below 16 MiB.
std::size_t DirectoryStart(const TBytes& file) {
    return file[4] | file[5] << 8 | file[6] << 16;
}

/// Where the directory holds the name of internal file `name`.
std::size_t NameInDirectory(const TBytes& file, const std::string& name) {
    // The NUL keeps a longer name that begins the same way from matching, and starting at the
    // directory skips equal bytes in the contents stored before it.
    const std::string entry = name + '\0';
    return static_cast<std::size_t>(
        std::search(file.begin() + static_cast<std::ptrdiff_t>(DirectoryStart(file)), file.end(),
                    entry.begin(), entry.end()) -
        file.begin());
}

// Takes the file by value, so the caller's copy is unchanged. The value goes in low byte first,
// and a width of 2 writes only its lower half. An offset past the end throws from at() instead of
// growing the file.
TBytes Patched(TBytes file, std::size_t at, std::uint32_t value, int width = 4) {
    for (int i = 0; i < width; ++i)
        file.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
}

/// The file with internal file `name` cut to `used` bytes in its header.
TBytes Shortened(const TBytes& file, const std::string& name, std::size_t used) {
    // The used size is the second 4-byte field of the 9-byte header. Only the number changes and
    // no bytes are removed, so offsets taken from the original still hold; a value above the real
    // size makes the part claim more than is there.
    return Patched(file, HeaderOf(file, name) + 4, static_cast<std::uint32_t>(used));
}

std::size_t SizeOf(const TBytes& file, const std::string& name) {
    std::string error;
    return TInternalFiles::Read(file, error)->Find(name)->bytes.size();
}

// On Linux ru_maxrss is in kilobytes. It is the highest use since the process began and does not
// fall when memory is freed, so a difference between two calls shows only growth beyond the
// earlier peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Streams two values, so a data slot must have declared exactly two columns, bytes and then text,
// before it calls this.
void AddRow(const std::string& name, const TBytes& bytes, const QString& expected) {
    QTest::newRow(name.c_str()) << bytes << expected;
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs its partner once for each row it added.
class TestHelpDamage : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void truncatedParts_data();
    void truncatedParts();
    void pathsThatCannotBeRead();
};

void TestHelpDamage::refused_data() {
    QTest::addColumn<TBytes>("bytes");
    QTest::addColumn<QString>("expected");
    const std::string text = "[OPTIONS]\nTITLE=Not a help file at all\n";
    // The fixed seed gives the same noise on each run, so a failing row can be repeated.
    std::mt19937 random(7);
    TBytes noise(5000);
    for (auto& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    AddRow("empty", {}, "it is not a Windows Help file");
    AddRow("a text file", TBytes(text.begin(), text.end()), "it is not a Windows Help file");
    AddRow("random bytes", noise, "it is not a Windows Help file");
    // Written low byte first, the value becomes 3F 5F 03 00, which gets the noise past the first
    // check and leaves its random directory offset to be judged.
    AddRow("random bytes behind the magic", Patched(noise, 0, 0x00035F3F), "its directory lies past its end");
    // Cuts from 5% to 95%. At 5% the expected text is empty, which any message contains, so that
    // row asks only for a refusal; from 10% on, the missing directory must be what is reported.
    for (int cut = 1; cut < 20; ++cut)
        AddRow("whole file cut at " + std::to_string(cut * 5) + "%",
               TBytes(kHall.begin(), kHall.begin() + static_cast<std::ptrdiff_t>(kHall.size() * cut / 20)),
               cut == 1 ? "" : "its directory lies past its end");

    // Skips the directory's 9-byte file header. What follows is an index with a 38-byte header of
    // its own, holding the root page at 26, the page count at 30 and the number of levels at 32;
    // its first page comes right after, with the entry count at 2 and the next page at 6.
    const std::size_t directory = DirectoryStart(kHall) + 9;
    AddRow("a directory page pointing at itself", Patched(kHall, directory + 38 + 6, 0, 2),
           "an index's pages form a loop");
    AddRow("a directory naming a page it does not have", Patched(kHall, directory + 26, 7, 2),
           "an index names a page it does not have");
    // Pages are numbered from 0, so a root equal to the page count is the smallest number out of
    // range and catches a comparison that is off by one.
    AddRow("a directory whose root is the page just past its last", // page number == page count
           Patched(kHall, directory + 26, kHall[directory + 30] | kHall[directory + 31] << 8, 2),
           "an index names a page it does not have");
    AddRow("a directory of more levels than pages", Patched(kHall, directory + 32, 2, 2),
           "an index has more levels than pages");
    AddRow("a directory claiming more pages than it holds", Patched(kHall, directory + 30, 900, 2),
           "an index's pages lie past its end");
    AddRow("a directory with more entries than its page", Patched(kHall, directory + 38 + 2, 3000, 2),
           "an index page holds more than fits in it");
    // |CONTEXT has the same index layout as the directory, and StartOf has already skipped the
    // file header.
    AddRow("a context index pointing at itself", Patched(kHall, StartOf(kHall, "|CONTEXT") + 38 + 6, 0, 2),
           "an index's pages form a loop");
    AddRow("an internal file longer than the help file", Shortened(kHall, "|TOPIC", 0x7FFFFFFF),
           "its internal file \"|TOPIC\" lies past its end");
    // Both offsets come from kHall and remain right after shortening, which moves nothing. Adding
    // 1 passes over the bar, so the T becomes an escape character, and the message has to show a
    // question mark in its place.
    AddRow("a misplaced internal file with a control character in its name",
           Patched(Shortened(kHall, "|TOPIC", 0x7FFFFFFF), NameInDirectory(kHall, "|TOPIC") + 1, 0x1B, 1),
           "its internal file \"|?OPIC\" lies past its end");
    // Renaming the entry to |XYSTEM hides the part from lookup by name while its data stays where
    // it was.
    AddRow("no system record", Patched(kHall, NameInDirectory(kHall, "|SYSTEM") + 1, 'X', 1),
           "it has no system record");
    AddRow("no topics", Patched(kHall, NameInDirectory(kHall, "|TOPIC") + 1, 'X', 1), "it has no topics");
    AddRow("a system record longer than its file", Patched(kHall, StartOf(kHall, "|SYSTEM") + 14, 0xFFFF, 2),
           "its system record is cut short");
    AddRow("a Windows 3.0 file", Patched(kHall, StartOf(kHall, "|SYSTEM") + 2, 15, 2),
           "made for Windows 3.0");
    AddRow("a font table past its end", Patched(kHall, StartOf(kHall, "|FONT") + 6, 0xFFFF, 2),
           "its font table is damaged");

    // The first 12 bytes of |TOPIC are a block header; the first record starts after them, with
    // its length at 0, its unpacked text size at 4, the next record's position at 12 and the
    // length of its first part at 16.
    const std::size_t topic = StartOf(kHall, "|TOPIC") + 12;
    AddRow("a topic record longer than the topics", Patched(kHall, topic, 0x7FFFFFFF),
           "a topic record's lengths lie past the topics");
    AddRow("a topic record whose parts overlap", Patched(kHall, topic + 16, 0x7FFFFFFF),
           "a topic record's lengths lie past the topics");
    // Positions count from the start of |TOPIC, so 12 is this record's own position and it names
    // itself as its successor.
    AddRow("topic records forming a loop", Patched(kHall, topic + 12, 12), "the topic records form a loop");
    AddRow("a topic record pointing past the topics", Patched(kHall, topic + 12, 0x7FFF000C),
           "a topic record points past the topics");
    AddRow("a text that claims to unpack to 4 GiB", Patched(kHall, topic + 4, 0xFFFFFFF0),
           "a topic's text unpacks to more than a help file can hold");
    // With the count lowered from three to 1 only phrase 0 exists, while the text uses all three.
    AddRow("a phrase number out of range", Patched(kHall, StartOf(kHall, "|PhrIndex") + 4, 1),
           "its text names a phrase it does not have");
    AddRow("phrases that claim to unpack to 4 GiB",
           Patched(kHall, StartOf(kHall, "|PhrIndex") + 12, 0xFFFFFFF0),
           "it claims to unpack to more than a help file can hold");
    // The three phrases take 13 + 7 + 6 = 26 bytes, but the phrase image now claims to unpack to
    // 3.
    AddRow("phrase lengths past the phrases", Patched(kHall, StartOf(kHall, "|PhrIndex") + 12, 3),
           "its phrase index");
    AddRow("a phrase index of more phrases than it has bits",
           Patched(kHall, StartOf(kHall, "|PhrIndex") + 4, 5000), "its phrase index is cut short");
    AddRow("old phrases that claim to unpack to 4 GiB",
           Patched(kOld, StartOf(kOld, "|Phrases") + 4, 0xFFFFFFF0),
           "it claims to unpack to more than a help file can hold");
    AddRow("an old phrase number out of range", Patched(kOld, StartOf(kOld, "|Phrases"), 1, 2),
           "its text names a phrase it does not have");
    // The table of 2-byte offsets starts after an 8-byte header; adding 2 selects the second
    // offset, where the first phrase ends.
    AddRow("old phrase offsets past the phrases", Patched(kOld, StartOf(kOld, "|Phrases") + 8 + 2, 0xFFFF, 2),
           "its phrase table lies past its end");
    AddRow("runs costing more than the file may", ManyRuns(), "its topics hold more than a help file can");
    AddRow("one topic of 330 uses of a 60,000-byte phrase", OnePhraseManyTimes(330, 1, 700000),
           "one of its topics holds more text than a help window shows");
    AddRow("1,200 uses of a 60,000-byte phrase over 100 topics", OnePhraseManyTimes(1200, 100, 1200000),
           "a topic's text unpacks to more than a help file can hold");
    AddRow("keywords sharing a list of every topic", SharedKeywordData(),
           "its keyword index holds more than a help file can");
    // Steps over the index header (38), the page header (8), the word "keyword 0" with its NUL
    // (10) and the topic count (2) to reach the first keyword's data offset.
    AddRow("a keyword pointing past the keyword data",
           Patched(kHall, StartOf(kHall, "|KWBTREE") + 38 + 8 + 10 + 2, 0xFFFF),
           "its keyword index points past its end");
}

void TestHelpDamage::refused() {
    QFETCH(TBytes, bytes);
    QFETCH(QString, expected);
    // Must be read before the file is opened, since the peak afterwards already includes what the
    // refusal cost.
    const long before = PeakKilobytes();
    const THelpOpenResult result = THelpFile::FromBytes(bytes, kName);
    QVERIFY(!result.file);
    const QString error = QString::fromStdString(result.error);
    QVERIFY2(error.startsWith("The help file \"damaged.hlp\" cannot be shown: "), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    // Far below what the sizes claim (4 GiB), with room for the sanitizers' quarantine of freed memory.
    QVERIFY2(PeakKilobytes() - before < 256 * 1024, "refusing it took more than 256 MiB");
}

// Each part is cut to 0/8 up to 7/8 of its size, so the empty part is covered and the whole one is
// not. The second column is there because AddRow fills two; the test itself fetches only the
// bytes.
void TestHelpDamage::truncatedParts_data() {
    QTest::addColumn<TBytes>("bytes");
    QTest::addColumn<QString>("expected");
    for (const std::string name : {"|SYSTEM", "|TOPIC", "|FONT", "|CONTEXT", "|TTLBTREE", "|KWBTREE",
                                   "|KWDATA", "|PhrIndex", "|PhrImage"}) {
        const std::size_t size = SizeOf(kHall, name);
        for (std::size_t cut = 0; cut < 8; ++cut)
            AddRow(name + " cut to " + std::to_string(size * cut / 8), Shortened(kHall, name, size * cut / 8),
                   {});
    }
    const std::size_t size = SizeOf(kOld, "|Phrases");
    for (std::size_t cut = 0; cut < 8; ++cut)
        AddRow("|Phrases cut to " + std::to_string(size * cut / 8),
               Shortened(kOld, "|Phrases", size * cut / 8), {});
}

// A part cut short is either refused, or read as far as it goes where the rest still makes sense.
void TestHelpDamage::truncatedParts() {
    QFETCH(TBytes, bytes);
    const THelpOpenResult result = THelpFile::FromBytes(bytes, kName);
    // Walking the text of an accepted file matters as much as opening it, as a reference left
    // dangling by the cut would otherwise go unnoticed.
    if (result.file) {
        for (std::size_t i = 0; i < result.file->TopicCount(); ++i)
            PlainText(result.file->Topic(i));
        return;
    }
    QVERIFY2(result.error.starts_with("The help file \"damaged.hlp\" cannot be shown: "),
             result.error.c_str());
}

// Compares whole messages, so the path as shown and the reason both have to match. The file with
// the odd name is not created: the point is that its line break and escape character come out as
// question marks.
void TestHelpDamage::pathsThatCannotBeRead() {
    QTemporaryDir folder;
    const std::string missing = folder.filePath("missing.hlp").toStdString();
    const std::string sealed = folder.filePath("sealed.hlp").toStdString();
    const std::string huge = folder.filePath("huge.hlp").toStdString();
    const std::string oddName = folder.filePath("line\nbreak\x1b[31m.hlp").toStdString();
    std::ofstream(sealed).close();
    // Without permission bits the file still exists and can be deleted with the folder, but an
    // ordinary user cannot open it.
    QVERIFY(chmod(sealed.c_str(), 0) == 0);
    std::ofstream(huge).close();
    QVERIFY(truncate(huge.c_str(), THelpFile::kMaxFileSize + 1) == 0); // sparse: nothing is written
    const struct {
        std::string path, shown, why;
    } cases[] = {
        {missing, missing, "it does not exist"},
        {folder.path().toStdString(), folder.path().toStdString(), "it is a folder, not a file"},
        {"/dev/null", "/dev/null", "it is not a file"},
        {huge, huge, "it is larger than a help file can be"},
        {sealed, sealed, "there is no permission to read it"},
        {oddName, folder.filePath("line?break?[31m.hlp").toStdString(), "it does not exist"},
    };
    for (const auto& [path, shown, why] : cases) {
        if (path == sealed && geteuid() == 0) continue; // the superuser reads it all the same
        QCOMPARE(THelpFile::Open(path).error,
                 "The help file \"" + shown + "\" cannot be shown: " + why + ".");
    }
}

// Runs without a display, as nothing here needs a window.
QTEST_GUILESS_MAIN(TestHelpDamage)
#include "tst_helpdamage.moc"
