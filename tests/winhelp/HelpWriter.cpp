/*
 * Builds a Windows help file in memory from the topics, fonts, keywords and extra files the writer
 * has collected. Build takes the internal files from Files, writes them one after another and ends
 * with a directory tree that locates them. Jumps and indexes hold topic offsets, known only once
 * the topics are laid out, so LayOut runs to find the offsets and again to write with them. Within
 * it, Records makes the topic headers and text records, Stream chains them by position and Blocks
 * cuts the chain into topic blocks. A topic must be added before its records are.
 */
#include "HelpWriter.h"

#include "HelpFile.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kBlockHeader = 12;
constexpr std::uint32_t kPositionsPerBlock = 16384;
// Five 32-bit fields and the type byte that Stream writes before a record's data: 5 * 4 + 1.
constexpr std::uint32_t kLinkHeader = 21;
// Counts the block header too, so 4084 bytes are left for data. A packed block fills them exactly:
// 453 * 9 + 7 = 4084.
constexpr std::size_t kTopicBlockSize = 4096;
// Literal-only packing spends nine bytes on eight: a packed block is full, as the compilers fill
// theirs, with 453 groups and a last one of six literals.
constexpr std::size_t kPackedBlockData = 453 * 8 + 6;

void Append(TBytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

/// The longest phrase that starts at `at`, or -1.
int PhraseAt(const std::vector<std::string>& phrases, const std::string& text, std::size_t at) {
    // Empty phrases are skipped because a match of no length would keep the packers from
    // advancing. Near the end of the text compare sees only what is left, so a longer phrase does
    // not match. Of equal phrases the first wins.
    int best = -1;
    for (std::size_t i = 0; i < phrases.size(); ++i)
        if (!phrases[i].empty() && text.compare(at, phrases[i].size(), phrases[i]) == 0 &&
            (best < 0 || phrases[i].size() > phrases[static_cast<std::size_t>(best)].size()))
            best = static_cast<int>(i);
    return best;
}

// Phrases become two-byte codes and other bytes are copied as they are.
std::string PackOld(const std::vector<std::string>& phrases, const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const int phrase = PhraseAt(phrases, text, at);
        if (phrase < 0) {
            out += text[at++];
            continue;
        }
        at += phrases[static_cast<std::size_t>(phrase)].size();
        // A space after the phrase is dropped from the text and kept as the low bit of the code.
        // Phrase 130 with a space gives 130 * 2 + 1 = 0x105, written as 0x02 0x05; the high byte
        // is raised by one, so it is not zero.
        const bool space = at < text.size() && text[at] == ' ';
        at += space ? 1 : 0;
        const unsigned code = static_cast<unsigned>(phrase) * 2 + (space ? 1 : 0);
        out += static_cast<char>((code >> 8) + 1);
        out += static_cast<char>(code & 0xFF);
    }
    return out;
}

// The low bits of each code's first byte tell its kind: an even byte is one of the first 128
// phrases, 01 a later phrase with a second byte, 011 a run of literals, 0111 spaces and 1111 NULs.
std::string PackHall(const std::vector<std::string>& phrases, const std::string& text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const int phrase = PhraseAt(phrases, text, at);
        if (phrase >= 0) {
            const unsigned n = static_cast<unsigned>(phrase);
            // Phrase 5 is the single byte 10. Phrase 400 is 272 past the short range, or 0x110,
            // and is written as 0x05 0x10.
            if (n < 128)
                out += static_cast<char>(n * 2);
            else
                out += {static_cast<char>(((n - 128) >> 8) << 2 | 1), static_cast<char>((n - 128) & 0xFF)};
            at += phrases[n].size();
            continue;
        }
        const char c = text[at];
        std::size_t run = 1;
        const auto same = [&](std::size_t i) { return at + i < text.size() && text[at + i] == c; };
        // A literal run stops where a space, a NUL or a phrase begins, as each of these has a
        // shorter code of its own.
        const auto literal = [&](std::size_t i) {
            return at + i < text.size() && text[at + i] != ' ' && text[at + i] != '\0' &&
                   PhraseAt(phrases, text, at + i) < 0;
        };
        if (c == ' ' || c == '\0') {
            // The run length less one has four bits here, hence at most 16; three spaces give
            // 0x27. Literal runs have five bits, hence at most 32, and "abc" gives 0x13 before its
            // letters.
            while (run < 16 && same(run))
                ++run;
            out += static_cast<char>((run - 1) << 4 | (c == ' ' ? 0x07 : 0x0F));
        } else {
            while (run < 32 && literal(run))
                ++run;
            out += static_cast<char>((run - 1) << 3 | 0x03);
            out.append(text, at, run);
        }
        at += run;
    }
    return out;
}

// Phrase lengths are stored as a bit string, from which a reader adds up where each phrase starts
// in the image. imageSize and packedSize are the image's lengths before and after packing.
TBytes HallIndex(const std::vector<std::string>& phrases, std::uint32_t imageSize, std::uint32_t packedSize) {
    constexpr unsigned kBitCount = 4;
    std::vector<bool> bits;
    for (const std::string& phrase : phrases) {
        // No phrase may be empty here, as the length less one would wrap round. The quotient by 16
        // is written as ones ended by a zero, then the remainder in four bits, lowest first:
        // length 20 leaves 19, or 1 * 16 + 3, and gives 1 0 1100.
        const std::size_t extra = phrase.size() - 1;
        bits.insert(bits.end(), extra >> kBitCount, true);
        bits.push_back(false);
        for (unsigned bit = 0; bit < kBitCount; ++bit)
            bits.push_back(extra >> bit & 1);
    }
    TBytes index;
    for (const std::uint32_t value :
         {1u, static_cast<std::uint32_t>(phrases.size()), 0u, imageSize, packedSize, 0u})
        AppendLe32(index, value);
    AppendLe16(index, kBitCount);
    AppendLe16(index, 0x4A00);
    // Bits fill each byte from the lowest up, and the whole is padded with zeros to a multiple of
    // 32 bits.
    TBytes packed((bits.size() + 31) / 32 * 4);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i]) packed[i / 8] |= static_cast<std::uint8_t>(1 << i % 8);
    index.insert(index.end(), packed.begin(), packed.end());
    return index;
}

TBytes OldPhrases(const std::vector<std::string>& phrases) {
    TBytes file;
    AppendLe16(file, static_cast<std::uint32_t>(phrases.size()));
    AppendLe16(file, 0x0100);
    TBytes text;
    // Offsets count from the start of the offset table itself and one more closes the last phrase,
    // so phrase i runs from offset i to offset i + 1. "the" and "file" give 6, 9 and 13. They are
    // written as 16 bits, which limits table and text together to less than 64 KiB.
    std::vector<std::uint32_t> offsets{static_cast<std::uint32_t>(2 * (phrases.size() + 1))};
    for (const std::string& phrase : phrases) {
        Append(text, phrase);
        offsets.push_back(offsets.back() + static_cast<std::uint32_t>(phrase.size()));
    }
    AppendLe32(file, static_cast<std::uint32_t>(text.size()));
    for (const std::uint32_t offset : offsets)
        AppendLe16(file, offset);
    const TBytes packed = PackLiterals(text);
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

} // namespace

// Bits above the low 16 are dropped without notice, so callers keep counts and offsets within
// range.
void AppendLe16(TBytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendLe32(TBytes& bytes, std::uint32_t value) {
    AppendLe16(bytes, value & 0xFFFF);
    AppendLe16(bytes, value >> 16);
}

void AppendZ(TBytes& bytes, const std::string& text) {
    Append(bytes, text);
    bytes.push_back(0);
}

TBytes PackLiterals(const TBytes& bytes) {
    TBytes packed;
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        // A clear bit in the flag byte marks a literal, so zero covers the next eight bytes, or
        // the fewer that are left. Ten bytes become twelve.
        packed.push_back(0);
        packed.insert(packed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(std::min(at + 8, bytes.size())));
    }
    return packed;
}

TBytes SingleLeafTree(const std::vector<TBytes>& entries, bool directory) {
    // The leaf page starts with four 16-bit fields: free bytes, entry count, and the previous and
    // next page, 0xFFFF for none.
    std::size_t used = 8;
    for (const TBytes& entry : entries)
        used += entry.size();
    std::size_t pageSize = directory ? 1024 : 2048;
    // There is only one page, so it grows in steps of 1024 until the entries fit. Its size is
    // written as 16 bits and must stay below 64 KiB.
    while (pageSize < used)
        pageSize += 1024;
    TBytes tree;
    AppendLe16(tree, 0x293B);
    AppendLe16(tree, directory ? 0x0402 : 0x0002);
    AppendLe16(tree, static_cast<std::uint32_t>(pageSize));
    tree.resize(tree.size() + 16);
    for (const std::uint32_t value : {0u, 0u, 0u, 0xFFFFu, 1u, 1u})
        AppendLe16(tree, value);
    AppendLe32(tree, static_cast<std::uint32_t>(entries.size()));
    for (const std::uint32_t value : {static_cast<std::uint32_t>(pageSize - used),
                                      static_cast<std::uint32_t>(entries.size()), 0xFFFFu, 0xFFFFu})
        AppendLe16(tree, value);
    for (const TBytes& entry : entries)
        tree.insert(tree.end(), entry.begin(), entry.end());
    // The tree header takes 38 bytes; the unused end of the page is filled with zeros, as many as
    // the free count written above.
    tree.resize(38 + pageSize);
    return tree;
}

void THelpWriter::AddFont(const std::string& face, int halfPoints, std::uint8_t attributes,
                          std::uint8_t family, std::uint32_t rgb) {
    auto found = std::find(faces_.begin(), faces_.end(), face);
    // Fonts with the same face share one entry in the face list.
    if (found == faces_.end()) found = faces_.insert(faces_.end(), face);
    // Each font adds 11 bytes to fonts_, and Files divides by 11 to count them, so the two must
    // change together. The size is kept in one byte, so half points above 255 do not fit.
    fonts_.insert(fonts_.end(), {attributes, static_cast<std::uint8_t>(halfPoints), family});
    AppendLe16(fonts_, static_cast<std::uint32_t>(found - faces_.begin()));
    fonts_.insert(fonts_.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                 static_cast<std::uint8_t>(rgb), 0xFF, 0xFF, 0xFF});
}

std::size_t THelpWriter::AddTopic(const std::string& title, const std::string& context,
                                  const std::vector<std::string>& macros) {
    topics_.push_back({title, context, macros, {}});
    return topics_.size() - 1;
}

void THelpWriter::AddRecord(std::size_t topic, const TRecordText& record) {
    // A column count of 0 marks plain text for TextRecord. An unknown topic number makes at()
    // throw.
    topics_.at(topic).records.push_back({0, {record}});
}

void THelpWriter::AddTable(std::size_t topic, int columns, const std::vector<TRecordText>& cells) {
    topics_.at(topic).records.push_back({columns, cells});
}

void THelpWriter::AddKeyword(const std::string& keyword, const std::vector<std::size_t>& topics) {
    keywords_.emplace_back(keyword, topics);
}

/// One record of |TOPIC as it is laid out.
struct TLinkRecord {
    std::uint8_t type;
    // Holds the commands or the topic header fields; it is never phrase-packed.
    TBytes data1;
    std::string data2; // as expanded
    std::string stored;
};

/// |TOPIC as written for a set of topic offsets, and the offsets it gives the topics.
struct THelpWriter::TLaidOut {
    TBytes topic;
    std::vector<std::uint32_t> topicOffsets;
};

namespace {

/// A text or table record's first part and its strings.
TLinkRecord TextRecord(int columns, const std::vector<TRecordText>& cells,
                       const std::vector<std::uint32_t>& offsets) {
    TLinkRecord record{static_cast<std::uint8_t>(columns == 0 ? 0x20 : 0x23), {}, {}, {}};
    for (const TRecordText& cell : cells)
        record.data2 += cell.Strings();
    // Both lengths are those of the expanded strings. LayOut advances the topic offsets by the
    // same count, so they have to agree.
    AppendCompressedU32(record.data1, static_cast<std::uint32_t>(record.data2.size()));
    AppendCompressedU16(record.data1, static_cast<unsigned>(record.data2.size()));
    if (columns != 0) {
        record.data1.insert(record.data1.end(), {static_cast<std::uint8_t>(columns), 1});
        for (int column = 0; column < columns; ++column) {
            AppendLe16(record.data1, 100);
            AppendLe16(record.data1, 2000);
        }
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (columns != 0) {
            // Each cell is preceded by its column number, starting over after the last column:
            // five cells in two columns are numbered 0, 1, 0, 1, 0. After the cells 0xFFFF stands
            // in the place of a column number and ends the list.
            AppendLe16(record.data1, static_cast<std::uint32_t>(i % static_cast<std::size_t>(columns)));
            record.data1.insert(record.data1.end(), {0, 0, 0});
        }
        const TBytes commands = cells[i].CellCommands(offsets);
        record.data1.insert(record.data1.end(), commands.begin(), commands.end());
    }
    if (columns != 0) AppendLe16(record.data1, 0xFFFF);
    return record;
}

/// How much of the stream a block holds, and how many record positions it counts.
struct TBlockLayout {
    std::size_t data;
    std::size_t positions;
};

// Turns an index into the unpacked stream into a record position, which counts a fixed span for
// each block however much it holds. With 4084 data bytes and 16384 positions, index 5000 is byte
// 916 of the second block: 12 + 16384 + 916 = 17312.
std::uint32_t TopicPosition(std::size_t streamIndex, const TBlockLayout& blocks) {
    const std::size_t blockData = blocks.data;
    return static_cast<std::uint32_t>(kBlockHeader + streamIndex / blockData * blocks.positions +
                                      streamIndex % blockData);
}

/// The records one after another, each pointing at its neighbours.
TBytes Stream(const std::vector<TLinkRecord>& records, const std::vector<std::size_t>& starts,
              const TBlockLayout& blocks) {
    TBytes stream;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TLinkRecord& record = records[i];
        // The fields in order are the whole record's length, the expanded length of its strings,
        // the previous and next record, and where the strings start. The outer ends of the chain
        // point to 0xFFFFFFFF.
        AppendLe32(stream,
                   static_cast<std::uint32_t>(kLinkHeader + record.data1.size() + record.stored.size()));
        AppendLe32(stream, static_cast<std::uint32_t>(record.data2.size()));
        AppendLe32(stream, i == 0 ? 0xFFFFFFFF : TopicPosition(starts[i - 1], blocks));
        AppendLe32(stream, i + 1 == records.size() ? 0xFFFFFFFF : TopicPosition(starts[i + 1], blocks));
        AppendLe32(stream, static_cast<std::uint32_t>(kLinkHeader + record.data1.size()));
        stream.push_back(record.type);
        stream.insert(stream.end(), record.data1.begin(), record.data1.end());
        Append(stream, record.stored);
    }
    return stream;
}

TBytes Blocks(const TBytes& stream, const std::vector<std::size_t>& starts, const TBlockLayout& blocks,
              bool lz77) {
    const std::size_t blockData = blocks.data;
    TBytes topic;
    for (std::size_t at = 0; at < stream.size(); at += blockData) {
        // A block names the first record that starts in it, not one running on from the block
        // before. Where a long record covers the whole block there is none, and 0xFFFFFFFF is
        // written. The search needs starts in ascending order.
        const auto first = std::lower_bound(starts.begin(), starts.end(), at);
        AppendLe32(topic, 0xFFFFFFFF);
        AppendLe32(topic, first != starts.end() && *first < at + blockData ? TopicPosition(*first, blocks)
                                                                           : 0xFFFFFFFF);
        AppendLe32(topic, 0xFFFFFFFF);
        // The stream is cut without regard to records, so they may cross blocks. Each block is
        // packed by itself, and the last one may be short.
        const TBytes data(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() +
                              static_cast<std::ptrdiff_t>(std::min(at + blockData, stream.size())));
        const TBytes written = lz77 ? PackLiterals(data) : data;
        topic.insert(topic.end(), written.begin(), written.end());
    }
    return topic;
}

} // namespace

std::vector<TLinkRecord> THelpWriter::Records(const std::vector<std::uint32_t>& offsets) const {
    // The first layout pass has no offsets yet, so links get 0xFFFFFFFF for now. They are 32 bits
    // wide either way, so the header keeps its size.
    const auto offsetOf = [&](std::size_t topic) {
        return topic < offsets.size() ? offsets[topic] : 0xFFFFFFFF;
    };
    std::vector<TLinkRecord> records;
    for (std::size_t t = 0; t < topics_.size(); ++t) {
        // With titles only in the index the header still holds an empty string, so that the macros
        // after it are not taken for the title.
        TLinkRecord header{
            0x02, {}, (titles_ == TTitles::InIndex ? std::string() : topics_[t].title) + '\0', {}};
        for (const std::string& macro : topics_[t].macros)
            header.data2 += macro + '\0';
        // Seven 32-bit fields, 28 bytes, the same size as the closing record's. The second and
        // third link to the topics added before and after this one.
        for (const std::uint32_t value : {0u, t == 0 ? 0xFFFFFFFF : offsetOf(t - 1),
                                          t + 1 == topics_.size() ? 0xFFFFFFFF : offsetOf(t + 1),
                                          static_cast<std::uint32_t>(t), 0xFFFFFFFFu, 0u, 0u})
            AppendLe32(header.data1, value);
        records.push_back(header);
        for (const TTextRecord& text : topics_[t].records)
            records.push_back(TextRecord(text.columns, text.cells, offsets));
    }
    records.push_back({0x02, TBytes(28), {}, {}}); // the end of the chain holds nothing
    for (TLinkRecord& record : records) {
        const std::string packed = options_.phrases == TPhraseKind::Old ? PackOld(phraseList_, record.data2)
                                   : options_.phrases == TPhraseKind::Hall
                                       ? PackHall(phraseList_, record.data2)
                                       : record.data2;
        // Packed strings are used only when shorter. Stream writes both lengths, and a stored
        // length below the expanded one is what shows that the strings are packed.
        record.stored = packed.size() < record.data2.size() ? packed : record.data2;
    }
    return records;
}

THelpWriter::TLaidOut THelpWriter::LayOut(const std::vector<std::uint32_t>& offsets) const {
    const std::vector<TLinkRecord> records = Records(offsets);
    const std::size_t blockData = options_.lz77 ? kPackedBlockData : kTopicBlockSize - kBlockHeader;
    const TBlockLayout blocks{blockData, options_.positionsByDataSize ? blockData : kPositionsPerBlock};
    // Every record adds its end as the next one's start; the last end belongs to no record and is
    // removed, leaving one start per record.
    std::vector<std::size_t> starts{0};
    for (const TLinkRecord& record : records)
        starts.push_back(starts.back() + kLinkHeader + record.data1.size() + record.stored.size());
    starts.pop_back();
    TLaidOut laidOut;
    std::size_t block = 0;
    std::uint32_t characters = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Characters are counted afresh from the first record that starts in a new block, so this
        // comparison must come before block is updated. A record counts in full in the block where
        // it starts, even if it runs on into the next.
        characters = starts[i] / blockData == block ? characters : 0;
        block = starts[i] / blockData;
        // A topic's offset is its header's block times 0x8000 plus the characters before it in
        // that block: block 1 after 300 characters gives 33068. The closing record is left out,
        // which keeps one offset per topic.
        if (records[i].type == 0x02 && i + 1 < records.size())
            laidOut.topicOffsets.push_back(static_cast<std::uint32_t>(block * 0x8000 + characters));
        if (records[i].type != 0x02) characters += static_cast<std::uint32_t>(records[i].data2.size());
    }
    laidOut.topic = Blocks(Stream(records, starts, blocks), starts, blocks, options_.lz77);
    return laidOut;
}

TBytes THelpWriter::System(const std::vector<std::uint32_t>& offsets) const {
    TBytes system;
    for (const std::uint32_t value : {0x036Cu, static_cast<std::uint32_t>(options_.minor), 1u, 0u, 0u})
        AppendLe16(system, value);
    // Must agree with Blocks, as this flag tells a reader whether the topic blocks are packed.
    AppendLe16(system, options_.lz77 ? 4 : 0);
    const auto record = [&](std::uint32_t type, const TBytes& data) {
        AppendLe16(system, type);
        AppendLe16(system, static_cast<std::uint32_t>(data.size()));
        system.insert(system.end(), data.begin(), data.end());
    };
    const auto text = [](const std::string& value) {
        TBytes bytes;
        AppendZ(bytes, value);
        return bytes;
    };
    if (!title_.empty()) record(1, text(title_));
    if (!copyright_.empty()) record(2, text(copyright_));
    if (!contents_) return system;
    TBytes contents;
    // at() throws when the contents topic was never added.
    AppendLe32(contents, offsets.at(*contents_));
    record(3, contents);
    return system;
}

void THelpWriter::AddIndexes(std::map<std::string, TBytes>& files,
                             const std::vector<std::uint32_t>& offsets) const {
    std::vector<TBytes> contexts, titles, keywords;
    for (std::size_t t = 0; t < topics_.size(); ++t) {
        TBytes entry;
        AppendLe32(entry, ContextHash(topics_[t].context));
        AppendLe32(entry, offsets[t]);
        // Topics without a context get no hash entry, but they still appear in the title list.
        if (!topics_[t].context.empty()) contexts.push_back(entry);
        entry.clear();
        AppendLe32(entry, offsets[t]);
        AppendZ(entry, topics_[t].title);
        titles.push_back(entry);
    }
    TBytes data;
    for (const auto& [keyword, topics] : keywords_) {
        TBytes entry;
        AppendZ(entry, keyword);
        AppendLe16(entry, static_cast<std::uint32_t>(topics.size()));
        // The byte offset of this keyword's first topic in |KWDATA, taken before its topics are
        // appended. After a first keyword with three topics the second one gets 12.
        AppendLe32(entry, static_cast<std::uint32_t>(data.size()));
        keywords.push_back(entry);
        for (const std::size_t topic : topics)
            AppendLe32(data, offsets.at(topic));
    }
    files["|CONTEXT"] = SingleLeafTree(contexts);
    if (titles_ != TTitles::InHeaders) files["|TTLBTREE"] = SingleLeafTree(titles);
    if (keywords_.empty()) return;
    files["|KWBTREE"] = SingleLeafTree(keywords);
    files["|KWDATA"] = data;
}

void THelpWriter::AddPhrases(std::map<std::string, TBytes>& files) const {
    if (options_.phrases == TPhraseKind::Old) files["|Phrases"] = OldPhrases(phraseList_);
    if (options_.phrases != TPhraseKind::Hall) return;
    TBytes image;
    for (const std::string& phrase : phraseList_)
        Append(image, phrase);
    // Packed before the index is made, because the index records the packed size too.
    const TBytes packed = PackLiterals(image);
    files["|PhrIndex"] = HallIndex(phraseList_, static_cast<std::uint32_t>(image.size()),
                                   static_cast<std::uint32_t>(packed.size()));
    files["|PhrImage"] = packed;
}

std::map<std::string, TBytes> THelpWriter::Files() const {
    // The first pass has no offsets to put into jumps and links, the second repeats the layout
    // with those it found, and the result is shared by the topics, the system file and the
    // indexes.
    const std::vector<std::uint32_t> offsets = LayOut(LayOut({}).topicOffsets).topicOffsets;
    std::map<std::string, TBytes> files = extraFiles_;
    // Replaces an extra file of the same name, and so does |SYSTEM.
    files["|TOPIC"] = LayOut(offsets).topic;
    files["|SYSTEM"] = System(offsets);
    if (!fonts_.empty()) {
        TBytes& font = files["|FONT"];
        constexpr std::size_t kFaceWidth = 32;
        // The font file opens with the number of faces and of fonts and the offsets of both lists;
        // the faces follow these four words at 8.
        for (const std::size_t value :
             {faces_.size(), fonts_.size() / 11, std::size_t{8}, 8 + kFaceWidth * faces_.size()})
            AppendLe16(font, static_cast<std::uint32_t>(value));
        for (const std::string& face : faces_) {
            Append(font, face);
            // Brings each name to exactly 32 bytes, adding zeros to a short one and cutting a long
            // one.
            font.resize(font.size() + kFaceWidth - face.size());
        }
        font.insert(font.end(), fonts_.begin(), fonts_.end());
    }
    AddIndexes(files, offsets);
    AddPhrases(files);
    return files;
}

TBytes THelpWriter::Build() const {
    // Room for the file header, which is filled in last, when the directory's place and the total
    // size are known.
    TBytes file(16);
    std::vector<TBytes> directory;
    // The map yields names in sorted order, so the directory's keys are sorted as well.
    for (const auto& [name, bytes] : Files()) {
        TBytes entry;
        AppendZ(entry, name);
        // Points at the internal file's own nine-byte header, not at its data. The first file is
        // at 16; if it holds 100 bytes, the next is at 125.
        AppendLe32(entry, static_cast<std::uint32_t>(file.size()));
        directory.push_back(entry);
        AppendLe32(file, static_cast<std::uint32_t>(bytes.size() + 9));
        AppendLe32(file, static_cast<std::uint32_t>(bytes.size()));
        file.push_back(4);
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    const auto directoryStart = static_cast<std::uint32_t>(file.size());
    const TBytes tree = SingleLeafTree(directory, true);
    AppendLe32(file, static_cast<std::uint32_t>(tree.size() + 9));
    AppendLe32(file, static_cast<std::uint32_t>(tree.size()));
    file.push_back(4);
    file.insert(file.end(), tree.begin(), tree.end());
    TBytes header;
    for (const std::uint32_t value :
         {0x00035F3Fu, directoryStart, 0xFFFFFFFFu, static_cast<std::uint32_t>(file.size())})
        AppendLe32(header, value);
    std::copy(header.begin(), header.end(), file.begin());
    return file;
}
