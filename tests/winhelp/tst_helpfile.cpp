// The reader on files of our own writer: what the compilers at hand never write (the later phrase
// table, packed blocks of other sizes, every hotspot kind, pictures) and the model's details.

#include "HelpText.h"
#include "HelpWriter.h"
#include "Lz77.h"
#include "Phrases.h"

#include <QTest>

// Writes small help files with THelpWriter, reads them back, and compares the resulting model with
// what went in. Each file-based test adds its topics first and then the records, fonts or keywords
// that refer to them by number, calls Build, and opens the bytes with OpenOrFail; PlainText and
// Hotspots then reduce a topic to something easy to compare. The LZ77 and later-phrase tests work
// one level lower, on bytes worked out by hand, so that a mistake shared by writer and reader
// cannot hide there. The tests share constants but no changing state.
Q_DECLARE_METATYPE(TBytes)

namespace {

// Filled by a lambda run once at start-up, so the list can stay const. Counting from 0, the
// generated words begin at entry 4, and entry 128, the first past 127, is "word1124".
const std::vector<std::string> kPhrases = [] {
    std::vector<std::string> phrases{"the listener ", "client", "serves", "connection"};
    for (int i = 0; i < 200; ++i) // numbers past 127 take two bytes in the later table
        phrases.push_back("word" + std::to_string(1000 + i));
    return phrases;
}();

/// Long enough that the topics after it start in later blocks, and that it crosses one itself.
std::string LongText(int topic) {
    std::string text;
    // Stops after the first whole sentence that reaches 6,000 characters. With a one-digit topic a
    // sentence has 57, so 106 of them give 6,042. The topic number in each sentence makes the
    // texts differ, so text read from the wrong topic fails the comparison.
    for (int i = 0; text.size() < 6000; ++i)
        text += "the listener serves client " + std::to_string(topic) + " word" +
                std::to_string(1000 + i % 200) + " on its connection. ";
    return text;
}

// Ends the paragraph explicitly; PlainText then gives the text followed by one line feed.
TRecordText Paragraph(const std::string& text) {
    return TRecordText().Text(text).EndParagraph();
}

} // namespace

// A slot whose name ends in _data supplies the rows for the slot it is named after. The other
// tests run once, and each slot builds what it needs, so their order does not matter.
class TestHelpFile : public QObject {
    Q_OBJECT

private slots:
    void packings_data();
    void packings();
    void layoutAndFonts();
    void characters();
    void hotspots_data();
    void hotspots();
    void tables();
    void pictures();
    void lookups();
    void unknownPartsAreSkipped();
    void lz77_data();
    void lz77();
    void laterPhrasesWorkedByHand_data();
    void laterPhrasesWorkedByHand();
};

// The phrase kind travels as an int, which Qt can store without a declared metatype, and is cast
// back in the test. An empty phrase file means that none is looked for.
void TestHelpFile::packings_data() {
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("lz77");
    QTest::addColumn<int>("phrases");
    QTest::addColumn<QString>("phraseFile");
    QTest::addColumn<bool>("positionsByDataSize");
    QTest::newRow("stored, no phrases") << 33 << false << int(TPhraseKind::None) << QString() << false;
    QTest::newRow("stored, positions by data size")
        << 21 << false << int(TPhraseKind::Old) << "|Phrases" << true;
    QTest::newRow("packed, no phrases") << 21 << true << int(TPhraseKind::None) << QString() << false;
    QTest::newRow("packed, phrases of 3.1") << 21 << true << int(TPhraseKind::Old) << "|Phrases" << false;
    QTest::newRow("stored, phrases of 3.1") << 21 << false << int(TPhraseKind::Old) << "|Phrases" << false;
    QTest::newRow("packed, phrases of 4.x") << 33 << true << int(TPhraseKind::Hall) << "|PhrIndex" << false;
    QTest::newRow("stored, phrases of 4.x") << 33 << false << int(TPhraseKind::Hall) << "|PhrIndex" << false;
}

// Every packing gives the same topics: titles, text across blocks, and jumps into later blocks.
void TestHelpFile::packings() {
    QFETCH(int, minor);
    QFETCH(bool, lz77);
    QFETCH(int, phrases);
    QFETCH(QString, phraseFile);
    QFETCH(bool, positionsByDataSize);
    THelpWriter writer({minor, lz77, TPhraseKind(phrases), positionsByDataSize});
    writer.SetPhraseList(kPhrases);
    writer.SetTitle("Packing the client connection");
    // The title ends in a listed phrase with a trailing space, which has to survive both phrase
    // replacement and reading.
    const std::size_t contents = writer.AddTopic("Contents of the listener ", "contents");
    TRecordText jumps;
    for (int topic = 1; topic <= 3; ++topic) {
        const std::string context = "topic" + std::to_string(topic);
        writer.AddTopic("Topic " + std::to_string(topic) + " serves", context);
        // The long records go in before the one for the contents, though the contents were added
        // as topic 0. A topic's number therefore follows AddTopic and not the order of the
        // records.
        writer.AddRecord(static_cast<std::size_t>(topic), Paragraph(LongText(topic)));
        // Collects three paragraphs in a single record, each with one hotspot, so seen[0] to
        // seen[2] below belong to topics 1 to 3.
        jumps.JumpTo(context).Text("to " + context).EndHotspot().EndParagraph();
    }
    writer.AddRecord(contents, jumps);
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);

    QCOMPARE(file->Title(), "Packing the client connection");
    // Guards the test itself: were |TOPIC no larger than 4,096 bytes, crossing a block would not
    // be exercised.
    QVERIFY(file->InternalFile("|TOPIC")->bytes.size() > 4096); // records cross blocks
    // Shows that the row really used its phrase table; the topics alone would read the same
    // without one.
    if (!phraseFile.isEmpty()) QVERIFY(file->InternalFile(phraseFile.toStdString()));
    QCOMPARE(file->TopicCount(), std::size_t{4});
    QCOMPARE(file->Topic(0).title, "Contents of the listener ");
    const auto seen = Hotspots(file->Topic(0));
    QCOMPARE(seen.size(), std::size_t{3});
    for (std::size_t topic = 1; topic <= 3; ++topic) {
        QCOMPARE(file->Topic(topic).title, "Topic " + std::to_string(topic) + " serves");
        QCOMPARE(PlainText(file->Topic(topic)), LongText(static_cast<int>(topic)) + "\n");
        QCOMPARE(seen[topic - 1].text, "to topic" + std::to_string(topic));
        // The jump was written by context name, so this checks the whole way from the name through
        // the context index to a topic number.
        QCOMPARE(seen[topic - 1].hotspot.topic, topic);
    }
}

void TestHelpFile::layoutAndFonts() {
    THelpWriter writer;
    writer.AddFont("Times New Roman", 24, 0x00, 2, 0x000000);
    // Sizes are in half points, so 20 is 10 points. Bits 0x01 and 0x02 are bold and italic, 0x04
    // and 0x08 in the next font underline and strike-out.
    writer.AddFont("Courier New", 20, 0x01 | 0x02, 1, 0x008000);
    // The three bytes of this colour all differ, so swapping red and blue on the way would be
    // noticed; 0x008000 reads the same both ways.
    writer.AddFont("Arial", 30, 0x04 | 0x08, 3, 0x123456);
    writer.AddTopic("Layout");
    // The six numbers are space before, space after, line spacing, left, right and first-line
    // indent. The model has them ten times as large, so 12 becomes 120 and -18 becomes -180; the
    // tab at 144 becomes 1440. Tab kind 1 is right and 2 is centre, and the closing true centres
    // the paragraph.
    TLayoutOptions layout{12, 6, 0, 36, 10, -18, {{72, 0}, {144, 1}, {216, 2}}, false, true};
    // "again" has no paragraph end of its own, yet it must come out as a paragraph: the end of the
    // record closes it. With the second record that makes three.
    writer.AddRecord(
        0, TRecordText(layout).Font(1).Text("bold").Font(2).Text("struck").EndParagraph().Text("again"));
    TLayoutOptions right;
    right.right = true;
    writer.AddRecord(0, TRecordText(right).Text("right"));
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);

    const auto& fonts = file->Fonts();
    QCOMPARE(fonts.size(), std::size_t{3});
    QCOMPARE(fonts[1].face, "Courier New");
    QCOMPARE(fonts[1].pointSize, 10.0);
    QVERIFY(fonts[1].bold && fonts[1].italic && !fonts[1].underline && !fonts[1].strikeOut);
    QCOMPARE(fonts[1].family, TFontFamily::Modern);
    QCOMPARE(fonts[1].colour, 0x008000u);
    QVERIFY(fonts[2].underline && fonts[2].strikeOut && !fonts[2].bold);
    QCOMPARE(fonts[2].colour, 0x123456u);

    const auto& paragraphs = file->Topic(0).paragraphs;
    QCOMPARE(paragraphs.size(), std::size_t{3}); // a record's layout holds for each of its paragraphs
    for (const std::size_t i : {0, 1}) {
        const TParagraph& p = paragraphs[i];
        QCOMPARE(p.alignment, TAlignment::Centre);
        // The classic font table measures in half points.
        QCOMPARE(std::vector<int>({p.spaceBefore, p.spaceAfter, p.lineSpacing, p.leftIndent, p.rightIndent,
                                   p.firstLineIndent}),
                 std::vector<int>({120, 60, 0, 360, 100, -180}));
        QCOMPARE(p.tabs.size(), std::size_t{3});
        QCOMPARE(p.tabs[1].position, 1440);
        QCOMPARE(p.tabs[1].kind, TTabKind::Right);
        QCOMPARE(p.tabs[2].kind, TTabKind::Centre);
    }
    QCOMPARE(paragraphs[0].runs.size(), std::size_t{2});
    QCOMPARE(paragraphs[0].runs[0].font, std::size_t{1});
    QCOMPARE(paragraphs[0].runs[1].font, std::size_t{2});
    QCOMPARE(paragraphs[1].runs[0].font, std::size_t{2}); // the font holds across paragraphs
    QCOMPARE(paragraphs[2].alignment, TAlignment::Right);
    QCOMPARE(paragraphs[2].runs[0].font, std::size_t{0}); // and starts anew in each record
}

void TestHelpFile::characters() {
    THelpWriter writer;
    writer.SetTitle("Caf\xe9 \x80");
    writer.AddTopic("Na\xefve");
    // The bytes are Windows-1252, where 93 and 94 are curly quotes. The plain hyphen after
    // NonBreakingHyphen does not appear in the expected text: the command and that character
    // together give one U+2011.
    writer.AddRecord(0, TRecordText()
                            .Text("a")
                            .LineBreak()
                            .Text("b")
                            .Tab()
                            .Text("c")
                            .NonBreakingSpace()
                            .Text("d")
                            .NonBreakingHyphen()
                            .Text("-e \x93q\x94")
                            .EndParagraph()
                            .EndParagraph()
                            .Font(7)
                            .Text("unknown font"));
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);
    QCOMPARE(file->Title(), "Caf\u00e9 \u20ac");
    QCOMPARE(file->Topic(0).title, "Na\u00efve");
    // The second paragraph end directly after the first leaves an empty paragraph, seen here as
    // the blank line.
    QCOMPARE(PlainText(file->Topic(0)), "a\nb\tc\u00a0d\u2011e \u201cq\u201d\n\nunknown font\n");
    // Font 7 does not exist in this file, and such a number falls back to font 0, so a run's font
    // can still be used as an index.
    QCOMPARE(file->Topic(0).paragraphs.back().runs[0].font, std::size_t{0});
}

// The kind is either a keyword that the test turns into a call on the writer, or the text of a
// macro to be used as it stands. Topic -1 stands for no topic, and then the target is the text
// that says where the hotspot leads instead.
void TestHelpFile::hotspots_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("target");
    QTest::newRow("jump by context") << QByteArray("hash") << false << 2 << "";
    QTest::newRow("popup by context") << QByteArray("hash-popup") << true << 2 << "";
    QTest::newRow("jump by offset") << QByteArray("offset") << false << 2 << "";
    QTest::newRow("popup by offset") << QByteArray("offset-popup") << true << 2 << "";
    // Only a hash of the context is stored, so its name cannot be given back and a fixed phrase
    // takes its place.
    QTest::newRow("undefined context")
        << QByteArray("missing") << false << -1 << "a context not in this file";
    QTest::newRow("JumpId") << QByteArray("JumpId(\"\", \"second\")") << false << 2 << "";
    QTest::newRow("JI with qchPath") << QByteArray("JI(qchPath, `second')") << false << 2 << "";
    // Both the macro name and the file name are in another case than in the other rows, so neither
    // comparison may depend on it.
    QTest::newRow("JI naming this file") << QByteArray("ji(`FIXTURE.HLP',`second')") << false << 2 << "";
    QTest::newRow("PopupId") << QByteArray("PopupId(`', `second')") << true << 2 << "";
    // Leads to topic 1, which the test makes the contents, while the other resolved rows lead to
    // 2.
    QTest::newRow("JumpContents") << QByteArray("JumpContents(qchPath)") << false << 1 << "";
    QTest::newRow("JI to another file")
        << QByteArray("JI(`other.hlp', `second')") << false << -1 << "JI(`other.hlp', `second')";
    // The file is this one, so only the context that could not be found is reported; for another
    // file the row above keeps the whole macro.
    QTest::newRow("JI to an undefined context")
        << QByteArray("JI(`', `nowhere')") << false << -1 << "nowhere";
    // The first macro alone would resolve to topic 2, but following it would drop the second, so
    // the pair stays unresolved as a whole.
    QTest::newRow("two macros") << QByteArray("JI(`', `second'); ExecFile(`x')") << false << -1
                                << "JI(`', `second'); ExecFile(`x')";
    QTest::newRow("another macro") << QByteArray("ExecFile(`notepad')") << false << -1
                                   << "ExecFile(`notepad')";
    QTest::newRow("into this file by name") << QByteArray("file:fixture.hlp") << false << 2 << "";
    QTest::newRow("into another file") << QByteArray("file:other.hlp") << false << -1 << "other.hlp";
    QTest::newRow("popup into another file")
        << QByteArray("popup-file:other.hlp") << true << -1 << "other.hlp";
}

// Each way of naming a target leads to the same topic, or says where it leads instead; the hotspot
// covers the text up to its end and no further.
void TestHelpFile::hotspots() {
    QFETCH(QByteArray, kind);
    QFETCH(bool, popup);
    QFETCH(int, topic);
    QFETCH(QString, target);
    THelpWriter writer;
    writer.AddTopic("First", "first");
    writer.AddTopic("Contents", "contents");
    writer.AddTopic("Second", "second");
    // The contents are not topic 0 and the target is neither of the two, so a fallback to the
    // first topic or to the contents cannot pass for a resolved jump.
    writer.SetContents(1);
    TRecordText record;
    record.Text("before ");
    const std::string how = kind.toStdString();
    // The order of the tests matters: the keywords come first, and whatever matches none of them
    // is taken as a macro. Looking for "file:" anywhere also finds "popup-file:", and the file
    // name is what follows the first colon.
    if (how.starts_with("hash"))
        record.JumpTo("second", popup);
    else if (how.starts_with("offset"))
        record.JumpToTopic(2, popup);
    else if (how == "missing")
        record.JumpTo("nowhere");
    else if (how.find("file:") != std::string::npos)
        record.JumpToFile("second", how.substr(how.find(':') + 1), popup);
    else
        record.Macro(how);
    // The font command splits the hotspot into two runs; they must still be reported as one
    // hotspot with the text "hotspot".
    record.Text("hot").Font(0).Text("spot").EndHotspot().Text(" after").EndParagraph();
    writer.AddRecord(0, record);
    writer.AddRecord(1, Paragraph("contents"));
    writer.AddRecord(2, Paragraph("second topic's text"));
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);

    const auto seen = Hotspots(file->Topic(0));
    QCOMPARE(seen.size(), std::size_t{1});
    QCOMPARE(seen[0].text, "hotspot");
    QCOMPARE(seen[0].hotspot.kind, popup ? THotspotKind::Popup : THotspotKind::Jump);
    QCOMPARE(seen[0].hotspot.topic, topic < 0 ? std::nullopt : std::optional<std::size_t>(topic));
    QCOMPARE(QString::fromStdString(seen[0].hotspot.target), target);
    QCOMPARE(PlainText(file->Topic(0)), "before hotspot after\n");
}

// Cells become paragraphs in reading order, each with its own layout; the topic goes on after.
void TestHelpFile::tables() {
    THelpWriter writer;
    writer.AddTopic("Tables", "tables");
    TLayoutOptions centred;
    centred.centred = true;
    // Two columns and four cells make two rows: a1 and b1, then a2 and b2. Some cells end their
    // paragraph and some do not, and either way a cell gives exactly one.
    writer.AddTable(0, 2,
                    {Paragraph("a1"), TRecordText(centred).Text("b1"),
                     TRecordText().JumpTo("tables").Text("a2").EndHotspot(), Paragraph("b2")});
    writer.AddRecord(0, Paragraph("after the table"));
    writer.AddRecord(0, TRecordText().JumpTo("tables").Text("self").EndHotspot().EndParagraph());
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);
    QCOMPARE(PlainText(file->Topic(0)), "a1\nb1\na2\nb2\nafter the table\nself\n");
    QCOMPARE(file->Topic(0).paragraphs[1].alignment, TAlignment::Centre);
    // The centring of the cell before must not carry over into this one.
    QCOMPARE(file->Topic(0).paragraphs[2].alignment, TAlignment::Left);
    const auto seen = Hotspots(file->Topic(0));
    QCOMPARE(seen.size(), std::size_t{2});
    QCOMPARE(seen[0].text, "a2");
    // A hotspot in an ordinary record after the table shows that reading went on correctly behind
    // the last cell.
    QCOMPARE(seen[1].hotspot.topic, std::size_t{0});
}

void TestHelpFile::pictures() {
    // Nothing here decodes these bytes; they only have to come back unchanged, both as an internal
    // file and from inside the text.
    const TBytes picture{'l', 'P', 1, 0, 8, 0, 0, 0, 6, 0};
    THelpWriter writer;
    writer.AddFile("|bm3", picture);
    writer.AddTopic("Pictures", "pictures");
    // Commands 0x87, 0x86 and 0x88 place a picture left, inline and right. A picture by number
    // refers to an internal file, 3 to "|bm3", while an embedded one carries its bytes in the
    // record and has no file name.
    writer.AddRecord(0, TRecordText()
                            .Text("left ")
                            .Picture(0x87, 3)
                            .Text(" inline ")
                            .JumpTo("pictures")
                            .EmbeddedPicture(0x86, picture)
                            .EndHotspot()
                            .Picture(0x88, 12)
                            .EndParagraph());
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);

    std::vector<const TRun*> runs;
    for (const TRun& run : file->Topic(0).paragraphs.at(0).runs)
        if (run.kind == TRunKind::Picture) runs.push_back(&run);
    QCOMPARE(runs.size(), std::size_t{3});
    QCOMPARE(runs[0]->picture.placement, TPicturePlacement::Left);
    QCOMPARE(runs[0]->picture.internalFile, "|bm3");
    // The jump begins after this picture, so only the second one may carry a hotspot.
    QVERIFY(!runs[0]->hotspot);
    QCOMPARE(runs[1]->picture.placement, TPicturePlacement::Inline);
    QVERIFY(runs[1]->picture.internalFile.empty());
    QCOMPARE(runs[1]->picture.embedded, picture);
    QCOMPARE(runs[1]->hotspot->topic, std::size_t{0});
    QCOMPARE(runs[2]->picture.placement, TPicturePlacement::Right);
    QCOMPARE(runs[2]->picture.internalFile, "|bm12"); // named even though the file lacks it
    QCOMPARE(PlainText(file->Topic(0)), "left [picture] inline [picture][picture]\n");

    const auto bitmap = file->InternalFile("|bm3");
    QVERIFY(bitmap);
    QCOMPARE(TBytes(bitmap->bytes.begin(), bitmap->bytes.end()), picture);
    // The picture run above keeps the name, and the absence of the file becomes known only when it
    // is asked for.
    QVERIFY(!file->InternalFile("|bm12"));
}

void TestHelpFile::lookups() {
    THelpWriter writer;
    // Leaves titles out of the topic headers, so the title check below can succeed only by way of
    // the title index.
    writer.SetTitles(THelpWriter::TTitles::InIndex);
    writer.AddTopic("Alpha", "alpha", {"BrowseButtons()", "DisableButton(\"Up\")"});
    writer.AddTopic("Beta", "Beta.Context_2");
    writer.AddTopic("Gamma", "gamma");
    writer.AddRecord(0, Paragraph("alpha text"));
    writer.AddRecord(1, Paragraph("beta text, long enough that a place inside it has an offset of its own"));
    writer.AddRecord(2, Paragraph("gamma text"));
    writer.SetContents(1);
    writer.AddKeyword("first", {0});
    // Topic 2 is listed twice on purpose: a repeated topic is kept once, at its first place, so
    // {2, 0, 2} reads back as {2, 0} and is not sorted.
    writer.AddKeyword("shared", {2, 0, 2});
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);

    QCOMPARE(file->ContentsTopic(), std::size_t{1});
    QCOMPARE(file->TopicByContext("alpha"), std::size_t{0});
    QCOMPARE(file->TopicByContext("BETA.context_2"), std::size_t{1}); // as the compilers' hash folds case
    QCOMPARE(file->TopicByHash(ContextHash("gamma")), std::size_t{2});
    QCOMPARE(file->TopicByContext("delta"), std::nullopt);
    QCOMPARE(file->TopicByOffset(file->Topic(1).offset), std::size_t{1});
    // An offset inside a topic belongs to that topic as well as the one at its start; the text of
    // topic 1 is longer than 20 characters, so this one still lies before topic 2.
    QCOMPARE(file->TopicByOffset(file->Topic(1).offset + 20), std::size_t{1});
    QCOMPARE(file->Topic(2).title, "Gamma"); // from the title index, as the headers have none
    QCOMPARE(file->Topic(0).entryMacros,
             std::vector<std::string>({"BrowseButtons()", "DisableButton(\"Up\")"}));

    // The topics form one browse chain in the order they were added, 0 to 1 to 2, with nothing
    // before the first or after the last.
    QCOMPARE(file->Topic(0).browsePrevious, std::nullopt);
    QCOMPARE(file->Topic(0).browseNext, std::size_t{1});
    QCOMPARE(file->Topic(1).browsePrevious, std::size_t{0});
    QCOMPARE(file->Topic(2).browseNext, std::nullopt);

    QCOMPARE(file->Keywords().size(), std::size_t{2});
    QCOMPARE(file->Keywords()[0].word, "first");
    QCOMPARE(file->Keywords()[1].word, "shared");
    QCOMPARE(file->Keywords()[1].topics, std::vector<std::size_t>({2, 0}));
}

// A file may hold parts the reader does not show; they leave the rest as it was.
void TestHelpFile::unknownPartsAreSkipped() {
    THelpWriter writer;
    writer.AddFile("|Rose", TBytes(40, 0xEE));
    writer.AddFile("@VERSION", TBytes{8, 0x62, 0x6D});
    writer.AddTopic("Skipping");
    // An embedded part that is not a picture the reader shows. It must be passed over at its full
    // length, or its remaining bytes would be read as further commands before "three".
    const TBytes button{0x86, 0x05, 0x10, 0, 0, 0, 0, 0, 0, '!', 'B', ',', 'M', '(', ')', 0};
    writer.AddRecord(0, TRecordText()
                            .Text("one ")
                            .Command({0x20, 1, 2, 3, 4})
                            .Text("two ")
                            .Command({0x21, 5, 6})
                            .Command(button)
                            .Text("three")
                            .EndParagraph());
    // Command 0x99 ends the reading of this record: what came before it is kept and "lost" is
    // dropped. The record after it is read as usual, so the damage stays within one record.
    writer.AddRecord(0, TRecordText().Text("kept").Command({0x99, 0x82}).Text("lost"));
    writer.AddRecord(0, Paragraph("next record"));
    const auto file = OpenOrFail(writer.Build());
    QVERIFY(file);
    QCOMPARE(PlainText(file->Topic(0)), "one two three\nkept\nnext record\n");
}

// The byte arrays are given explicit lengths because they contain NULs, at which a plain string
// would stop. In the first row one flag byte covers eight literals and a second one covers the
// last two, with its other six bits unused.
void TestHelpFile::lz77_data() {
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<int>("maxOutput");
    QTest::addColumn<QByteArray>("unpacked");
    QTest::addColumn<bool>("truncated");
    // Flag bits lowest first; a reference is distance-1 in 12 bits and length-3 in the top 4.
    QTest::newRow("literals") << QByteArray("\x00"
                                            "abcdefgh"
                                            "\x00"
                                            "ij",
                                            12)
                              << 100 << QByteArray("abcdefghij") << false;
    // Flag 04 marks the third item as a reference. Its bytes 01 30 form 0x3001: distance 1 + 1 = 2
    // and length 3 + 3 = 6. The copy runs past the two bytes there at first, so it must go byte by
    // byte.
    QTest::newRow("a reference repeats what it just wrote") << QByteArray("\x04"
                                                                          "ab"
                                                                          "\x01\x30",
                                                                          5)
                                                            << 100 << QByteArray("abababab") << false;
    // The reference 0x0004 has distance 5 and length 3, but only one byte has been written. All
    // three source positions lie before the start, and the window counts as zeros there.
    QTest::newRow("a distance before the start reads zeros") << QByteArray("\x02"
                                                                           "x"
                                                                           "\x04\x00",
                                                                           4)
                                                             << 100 << QByteArray("x\0\0\0", 4) << false;
    // Eight literals meet a bound of 5: the first five are kept, and the flag tells the caller
    // that more was to come.
    QTest::newRow("the output stops at its bound") << QByteArray("\x00"
                                                                 "abcdefgh",
                                                                 9)
                                                   << 5 << QByteArray("abcde") << true;
    // 0xF000 is distance 1 and length 15 + 3 = 18, making 19 bytes where 10 are allowed. The
    // reference is dropped whole, so the output stays at one byte although nine more would fit.
    QTest::newRow("a reference past the bound is not cut") << QByteArray("\x02"
                                                                         "a"
                                                                         "\x00\xF0",
                                                                         4)
                                                           << 10 << QByteArray("a") << true;
    // A reference needs two bytes and one is left, so it is ignored. The flag stays false because
    // it reports the output bound, not input that ends early.
    QTest::newRow("data ending inside a reference") << QByteArray("\x02"
                                                                  "a"
                                                                  "\x00",
                                                                  3)
                                                    << 100 << QByteArray("a") << false;
    QTest::newRow("nothing") << QByteArray() << 100 << QByteArray() << false;
}

void TestHelpFile::lz77() {
    QFETCH(QByteArray, packed);
    QFETCH(int, maxOutput);
    QFETCH(QByteArray, unpacked);
    QFETCH(bool, truncated);
    const auto result =
        Lz77Decompress({reinterpret_cast<const std::uint8_t*>(packed.data()), std::size_t(packed.size())},
                       static_cast<std::size_t>(maxOutput));
    // Compares by length and not as C strings, so the zeros in the expected output count.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(result.bytes.data()), qsizetype(result.bytes.size())),
             unpacked);
    QCOMPARE(result.truncated, truncated);
}

// The later phrase table and codes worked out by hand from the format's public description: the
// index's header (magic, count, sizes, the bit count in the low four bits), then each phrase's length
// less one, as a run of 1 bits each worth 2^bits, a 0, and the low bits lowest first, all taken
// lowest bit first from little-endian words; in the text an even byte names phrase byte/2, a byte
// of binary ...01 with the next names phrase 128 + (byte/4) * 256 + next, ...011 copies byte/8 + 1
// bytes, ...0111 gives byte/16 + 1 spaces and ...1111 as many NULs.
void TestHelpFile::laterPhrasesWorkedByHand_data() {
    QTest::addColumn<TBytes>("index");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<TBytes>("packed");
    QTest::addColumn<QByteArray>("expected");

    // Four bits, 400 phrases: "A"; 20 bytes (19 = 16 + 3: bits 1, 0, then 1100); 398 of one byte
    // (0, 0000 each): 5 + 6 + 1990 bits, in 63 words.
    TBytes four{0x01, 0x4A, 0,    0, 0x90, 0x01, 0, 0, 0, 0,    0, 0, 0xA3, 0x01, 0,
                0,    0xA3, 0x01, 0, 0,    0,    0, 0, 0, 0x04, 0, 0, 0x4A, 0xA0, 0x01};
    // The header takes 28 of the 30 bytes listed, so 250 more leave 252 for the bits, which is the
    // 63 words. The zeros are data: each group of five encodes a phrase of one byte.
    four.resize(four.size() + 250, 0);
    QByteArray fourImage = "Atwenty bytes phrase!";
    // Phrase n is the letter at (n - 2) % 26. For 128 that is 126 % 26 = 22, a w; 129 gives x, and
    // 385 gives 383 % 26 = 19, a t.
    for (int phrase = 2; phrase < 400; ++phrase)
        fourImage += static_cast<char>('a' + (phrase - 2) % 26);
    // Phrases 0 and 1 in one byte; 128 (01 00), 129 (01 01) and 385 (05 01) in two; "ok" copied
    // (0B); three spaces (27) and two NULs (1F).
    const TBytes fourText{0x00, 0x02, 0x01, 0x00, 0x01, 0x01, 0x05, 0x01, 0x0B, 'o', 'k', 0x27, 0x1F};
    QTest::newRow("4 bits, one- and two-byte codes")
        << four << fourImage << fourText << QByteArray("Atwenty bytes phrase!wxtok   \0\0", 31);

    // Five bits, 3 phrases: "A" (0, 00000); 20 bytes (19: 0, 11001); 40 bytes (39 = 32 + 7: 1, 0,
    // 11100): 19 bits, 80 D9 01 00.
    const TBytes five{0x01, 0x4A, 0, 0, 0x03, 0, 0, 0, 0,    0, 0, 0,    61,   0,    0,    0,
                      61,   0,    0, 0, 0,    0, 0, 0, 0x05, 0, 0, 0x4A, 0x80, 0xD9, 0x01, 0x00};
    const QByteArray fiveImage = "Atwenty bytes phrase!forty bytes: the phrase table, by hand..";
    // The codes 04, 02 and 00 are twice the phrase numbers 2, 1 and 0. Asking for them in reverse
    // shows that each start is worked out from the lengths before it.
    QTest::newRow("5 bits") << five << fiveImage << TBytes{0x04, 0x02, 0x00}
                            << QByteArray("forty bytes: the phrase table, by hand..twenty bytes phrase!A");
}

void TestHelpFile::laterPhrasesWorkedByHand() {
    QFETCH(TBytes, index);
    QFETCH(QByteArray, image);
    QFETCH(TBytes, packed);
    QFETCH(QByteArray, expected);
    THelpWriter writer;
    writer.AddTopic("Phrases");
    writer.AddRecord(0, Paragraph("x"));
    // The writer is created without options and gets the phrase parts as plain extra files, so its
    // own phrase encoder has no share in the result.
    writer.AddFile("|PhrIndex", index);
    writer.AddFile("|PhrImage", TBytes(image.begin(), image.end()));
    const TBytes file = writer.Build();
    std::string error;
    // The internal files are views into `file`, which therefore has to stay alive until the
    // phrases have been read.
    const auto files = TInternalFiles::Read(file, error);
    QVERIFY2(files, error.c_str());
    // Passed as a variable and set to 1 MiB, far above the 419 and 61 bytes of phrases here;
    // likewise the bound of 1,000 below exceeds the longest expected text of 61, so neither limit
    // affects the result.
    std::size_t budget = 1 << 20;
    const TPhrases phrases = TPhrases::Read(*files, budget);
    const std::string text = phrases.Expand(packed, 1000);
    QCOMPARE(QByteArray(text.data(), static_cast<qsizetype>(text.size())), expected);
}

QTEST_GUILESS_MAIN(TestHelpFile)
#include "tst_helpfile.moc"
