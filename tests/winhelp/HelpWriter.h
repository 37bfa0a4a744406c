#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Help files written for tests, for what no compiler at hand produces: the later phrase table,
// packed topic blocks of our own, records crossing blocks, every kind of hotspot, pictures. Text is
// given as Windows-1252 bytes. Nothing here checks what it is given: tests that damage files build
// them from here and patch the bytes.

using TBytes = std::vector<std::uint8_t>;
struct TLinkRecord;

/// The first part of a text record (the paragraph layout and the formatting commands) with the
/// strings between the commands.
struct TLayoutOptions {
    std::optional<int> spaceBefore, spaceAfter, lineSpacing, leftIndent, rightIndent, firstLineIndent;
    std::vector<std::pair<int, int>> tabs; // position, kind (0 left, 1 right, 2 centre)
    bool right = false;
    bool centred = false;
};

class TRecordText {
public:
    explicit TRecordText(const TLayoutOptions& layout = {});

    TRecordText& Text(const std::string& text);
    TRecordText& Font(int number);
    TRecordText& LineBreak() { return Command({0x81}); }
    TRecordText& EndParagraph() { return Command({0x82}); }
    TRecordText& Tab() { return Command({0x83}); }
    TRecordText& NonBreakingSpace() { return Command({0x8B}); }
    TRecordText& NonBreakingHyphen() { return Command({0x8C}); }
    TRecordText& EndHotspot() { return Command({0x89}); }
    /// A jump (0xE3) or popup (0xE2) to a context by its hash.
    TRecordText& JumpTo(const std::string& context, bool popup = false);
    /// A jump (0xE1) or popup (0xE0) to a topic of this file by its offset, taken from the topic's
    /// number when the file is written.
    TRecordText& JumpToTopic(std::size_t topic, bool popup = false);
    /// A jump (0xEF) or popup (0xEB) to a context of a named file.
    TRecordText& JumpToFile(const std::string& context, const std::string& file, bool popup = false);
    TRecordText& Macro(const std::string& macro);
    /// A picture held by internal file |bm<number> (0x86 inline, 0x87 left, 0x88 right).
    TRecordText& Picture(std::uint8_t placementCommand, int number);
    TRecordText& EmbeddedPicture(std::uint8_t placementCommand, const TBytes& picture);
    /// Bytes appended to the commands as they are.
    TRecordText& Command(const TBytes& bytes);

    /// The layout and the commands, ended; topic offsets resolved by `topicOffsets`.
    TBytes CellCommands(const std::vector<std::uint32_t>& topicOffsets) const;
    std::string Strings() const { return strings_ + current_ + '\0'; }

private:
    TBytes commands_;
    std::string strings_;
    std::string current_;
    std::vector<std::pair<std::size_t, std::size_t>> topicPatches_; // where in commands_, which topic
};

enum class TPhraseKind { None, Old, Hall };

struct TWriterOptions {
    int minor = 33; // 21 for the Windows 3.1 compiler's files
    bool lz77 = false;
    TPhraseKind phrases = TPhraseKind::None;
    // Stored blocks count 16 KiB of record positions each, or only their own data where this is set.
    bool positionsByDataSize = false;
};

class THelpWriter {
public:
    explicit THelpWriter(const TWriterOptions& options = {}) : options_(options) {}

    void SetTitle(const std::string& title) { title_ = title; }
    void SetCopyright(const std::string& copyright) { copyright_ = copyright; }
    void SetContents(std::size_t topic) { contents_ = topic; }
    void SetPhraseList(const std::vector<std::string>& phrases) { phraseList_ = phrases; }
    void AddFont(const std::string& face, int halfPoints, std::uint8_t attributes, std::uint8_t family,
                 std::uint32_t rgb);
    /// A topic, numbered from 0 in the order added, reachable by `context` when it is not empty.
    std::size_t AddTopic(const std::string& title, const std::string& context = {},
                         const std::vector<std::string>& macros = {});
    void AddRecord(std::size_t topic, const TRecordText& record);
    /// A table record of `columns` equal columns; cell i goes to column i % columns.
    void AddTable(std::size_t topic, int columns, const std::vector<TRecordText>& cells);
    void AddKeyword(const std::string& keyword, const std::vector<std::size_t>& topics);
    /// Where the topics' titles are written: in their headers, in the title index |TTLBTREE, or both.
    enum class TTitles { InHeaders, InIndex, InBoth };
    void SetTitles(TTitles titles) { titles_ = titles; }
    /// Any internal file, written as it stands (a |bm picture, a file the reader should skip).
    void AddFile(const std::string& name, const TBytes& bytes) { extraFiles_[name] = bytes; }

    TBytes Build() const;

private:
    struct TTextRecord {
        int columns = 0; // 0: a text record, else a table's
        std::vector<TRecordText> cells;
    };
    struct TTopic {
        std::string title;
        std::string context;
        std::vector<std::string> macros;
        std::vector<TTextRecord> records;
    };
    struct TLaidOut;

    TLaidOut LayOut(const std::vector<std::uint32_t>& topicOffsets) const;
    std::vector<TLinkRecord> Records(const std::vector<std::uint32_t>& topicOffsets) const;
    std::map<std::string, TBytes> Files() const;
    TBytes System(const std::vector<std::uint32_t>& topicOffsets) const;
    void AddIndexes(std::map<std::string, TBytes>& files,
                    const std::vector<std::uint32_t>& topicOffsets) const;
    void AddPhrases(std::map<std::string, TBytes>& files) const;

    TWriterOptions options_;
    std::string title_;
    std::string copyright_;
    std::optional<std::size_t> contents_;
    std::vector<std::string> phraseList_;
    TBytes fonts_;
    std::vector<std::string> faces_;
    std::vector<TTopic> topics_;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> keywords_;
    TTitles titles_ = TTitles::InHeaders;
    std::map<std::string, TBytes> extraFiles_;
};

/// LZ77 as the help format packs it, literals only: what any reader must unpack.
TBytes PackLiterals(const TBytes& bytes);
/// A B+ tree of one leaf page holding `entries`, as the help format stores its indexes.
TBytes SingleLeafTree(const std::vector<TBytes>& entries, bool directory = false);
void AppendLe16(TBytes& bytes, std::uint32_t value);
void AppendLe32(TBytes& bytes, std::uint32_t value);
void AppendCompressedU16(TBytes& bytes, unsigned value);
void AppendCompressedU32(TBytes& bytes, std::uint32_t value);
/// The text and its terminating NUL.
void AppendZ(TBytes& bytes, const std::string& text);
