#include "TopicText.h"

#include "ByteReader.h"
#include "HelpDamage.h"
#include "Text1252.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr auto kFileAllowance = "its topics hold more than a help file can";

// Paragraphinfo's bits (helpfile.txt, "TOPICLINK"); 0x0080 is unused.
enum TLayoutBits : std::uint16_t {
    kUnknownFollows = 0x0001,
    kSpaceBeforeFollows = 0x0002,
    kSpaceAfterFollows = 0x0004,
    kLineSpacingFollows = 0x0008,
    kLeftIndentFollows = 0x0010,
    kRightIndentFollows = 0x0020,
    kFirstLineFollows = 0x0040,
    kBorderFollows = 0x0100,
    kTabsFollow = 0x0200,
    kRightAligned = 0x0400,
    kCentred = 0x0800,
};

// A TabStop's position is its low 14 bits; bit 0x4000 says a TabType (1 right, 2 centre) follows.
constexpr std::uint16_t kTabHasKind = 0x4000;
constexpr std::uint16_t kTabPosition = 0x3FFF;

/// The part of a paragraph's layout a record states once: every paragraph it holds starts from it.
TParagraph ReadLayout(TByteReader& reader, int unit) {
    TParagraph layout;
    reader.Skip(1 + 1 + 2); // two bytes of unknown use, the layout's id
    const std::uint16_t bits = reader.U16();
    // An absent measure takes no bytes and counts as 0, so the calls must keep the order of the
    // values in the record.
    const auto measure = [&](std::uint16_t bit) { return bits & bit ? reader.CompressedS16() * unit : 0; };
    if (bits & kUnknownFollows) reader.CompressedS32();
    layout.spaceBefore = measure(kSpaceBeforeFollows);
    layout.spaceAfter = measure(kSpaceAfterFollows);
    layout.lineSpacing = measure(kLineSpacingFollows);
    layout.leftIndent = measure(kLeftIndentFollows);
    layout.rightIndent = measure(kRightIndentFollows);
    layout.firstLineIndent = measure(kFirstLineFollows);
    if (bits & kBorderFollows) reader.Skip(1 + 2);
    const int tabs = bits & kTabsFollow ? reader.CompressedS16() : 0;
    // A failed reader ends the loop, so a damaged count cannot run on; a negative one gives no
    // stops.
    for (int i = 0; i < tabs && !reader.Failed(); ++i) {
        const std::uint16_t stop = reader.CompressedU16();
        // A stop of 0x4064 lies at 0x64 = 100 units and has its kind in the next number; without
        // the 0x4000 bit it is a left tab.
        const std::uint16_t kind = stop & kTabHasKind ? reader.CompressedU16() : 0;
        layout.tabs.push_back({(stop & kTabPosition) * unit, kind == 1   ? TTabKind::Right
                                                             : kind == 2 ? TTabKind::Centre
                                                                         : TTabKind::Left});
    }
    // Centre wins when both bits are set.
    layout.alignment = bits & kCentred        ? TAlignment::Centre
                       : bits & kRightAligned ? TAlignment::Right
                                              : TAlignment::Left;
    return layout;
}

TRun Run(TRunKind kind, std::string text = {}) {
    TRun run;
    run.kind = kind;
    run.text = std::move(text);
    return run;
}

/// Walks one record: strings from the second part, commands from the first, in turn.
class TRecordParser {
public:
    TRecordParser(const TTopicLink& link, bool nonScrolling, TTextReading& reading,
                  std::vector<TParagraph>& out)
        : commands_(link.data1), text_(link.data2), reading_(reading), nonScrolling_(nonScrolling), out_(out),
          table_(link.type == static_cast<std::uint8_t>(TLinkType::Table)) {}

    void Parse();

private:
    bool ParseCell();
    bool Command(std::uint8_t command);
    void Picture(TPicturePlacement placement);
    void StartHotspot(std::uint8_t command);
    void EmitString();
    void Add(TRun run);
    void EndParagraph();
    void NewParagraph();
    void Spend(std::size_t& allowance, std::size_t bytes, const char* why);

    TByteReader commands_;
    std::string_view text_;
    TTextReading& reading_;
    bool nonScrolling_;
    std::vector<TParagraph>& out_;
    bool table_;
    TParagraph layout_;
    // Font and hotspot last for the whole record: a new cell resets the layout, not these.
    std::size_t font_ = 0;
    std::optional<THotspot> hotspot_;
    bool hyphenNext_ = false;
    bool open_ = false; // the last paragraph of out_ takes runs
};

void TRecordParser::Parse() {
    commands_.CompressedU32(); // the size of the record's text
    commands_.CompressedU16(); // its length in topic offsets
    if (table_) { // NumberOfColumns, TableType, MinTableWidth for types 0 and 2, GapWidth and ColWidth each
        const std::uint8_t columns = commands_.U8();
        const std::uint8_t kind = commands_.U8();
        if (kind == 0 || kind == 2) commands_.Skip(2);
        commands_.Skip(4 * std::size_t{columns});
    }
    while (!commands_.Failed() && ParseCell()) {
    }
}

/// One paragraph layout and the commands under it; false once the record is done.
bool TRecordParser::ParseCell() {
    if (table_) {
        if (commands_.S16() == -1) return false; // column, -1 at the end of the table
        commands_.Skip(2 + 1);                   // unknown, always0
    }
    layout_ = ReadLayout(commands_, reading_.fonts.twipsPerUnit);
    layout_.nonScrolling = nonScrolling_;
    open_ = false;
    for (;;) {
        EmitString();
        const std::uint8_t command = commands_.U8();
        if (commands_.Failed()) return false;
        if (command == 0xFF) return table_;
        if (!Command(command)) return false;
    }
}

// Hotspot commands of helpfile.txt, "TOPICLINK". 0xE2 to 0xE7 carry the context's hash (the hash field
// of "Format of Pictures"), not the TOPICOFFSET its list shows: the compilers' files jump by it.
bool IsHotspot(std::uint8_t command) {
    constexpr std::uint8_t kHotspots[] = {0xC8, 0xCC,                         // macros
                                          0xE0, 0xE1, 0xE2, 0xE3, 0xE6, 0xE7, // into this file
                                          0xEA, 0xEB, 0xEE, 0xEF};            // into a named file
    return std::find(std::begin(kHotspots), std::end(kHotspots), command) != std::end(kHotspots);
}

/// Carries out one formatting command (helpfile.txt, "TOPICLINK"); false for a command it does not know,
/// whose length it cannot tell.
bool TRecordParser::Command(std::uint8_t command) {
    constexpr TPicturePlacement kPlacements[] = {TPicturePlacement::Inline, TPicturePlacement::Left,
                                                 TPicturePlacement::Right};
    // A branch must take exactly its command's operands, because the next byte is read as a
    // command. 0x86, 0x87 and 0x88 index kPlacements as 0, 1 and 2.
    if (IsHotspot(command))
        StartHotspot(command);
    else if (command >= 0x86 && command <= 0x88)
        Picture(kPlacements[command - 0x86]);
    else if (command == 0x20)
        commands_.Skip(4);
    else if (command == 0x21)
        commands_.Skip(2);
    else if (command == 0x80)
        font_ = static_cast<std::uint16_t>(commands_.S16());
    else if (command == 0x81)
        Add(Run(TRunKind::LineBreak));
    else if (command == 0x82)
        EndParagraph();
    else if (command == 0x83)
        Add(Run(TRunKind::Tab));
    else if (command == 0x89)
        hotspot_.reset();
    else if (command == 0x8B)
        Add(Run(TRunKind::Text, "\u00A0"));
    else if (command == 0x8C)
        hyphenNext_ = true;
    else
        return false;
    return true;
}

void TRecordParser::StartHotspot(std::uint8_t command) {
    // Odd codes jump, even ones pop up, as "Format of Pictures" lists them; "TOPICLINK" calls 0xEB a popup.
    const THotspotKind kind = command & 1 ? THotspotKind::Jump : THotspotKind::Popup;
    if (command == 0xC8 || command == 0xCC) {
        const std::int16_t length = commands_.S16();
        // The length counts three bytes beyond the macro; below 3, or negative, the macro is
        // empty.
        const auto macro = commands_.Bytes(length >= 3 ? length - 3 : 0);
        hotspot_ = reading_.targets.ByMacro(Utf8From1252(TByteReader(macro).StringZ()));
    } else if (command < 0xE8) {
        const std::uint32_t target = commands_.U32();
        // 0xE0 and 0xE1 carry a topic offset, the others here a context hash.
        hotspot_ =
            command < 0xE2 ? reading_.targets.ByOffset(kind, target) : reading_.targets.ByHash(kind, target);
    } else {
        // SizeOfFollowingStruct, then Type, the hash, WindowNumber (type 1), the file's name (types 4, 6).
        TByteReader jump(commands_.Bytes(static_cast<std::uint16_t>(commands_.S16())));
        const std::uint8_t type = jump.U8();
        const std::uint32_t hash = jump.U32();
        if (type == 1) jump.Skip(1); // a window of this file
        // Other types get no name, and InFile takes an empty one for this file.
        const std::string file = type == 4 || type == 6 ? Utf8From1252(jump.StringZ()) : std::string();
        hotspot_ = reading_.targets.InFile(kind, hash, file);
    }
}

// helpfile.txt, "TOPICLINK", 0x86 to 0x88: Type, PictureSize, NumberOfHotspots for type 0x22, then
// PictureIsEmbedded and PictureNumber or the picture (which the text sizes PictureSize-4: unchecked).
void TRecordParser::Picture(TPicturePlacement placement) {
    const std::uint8_t type = commands_.U8();
    const std::uint32_t size = commands_.CompressedU32();
    if (type == 0x22) commands_.CompressedU16(); // hotspots it holds
    // Taken before the type is judged, so that a picture not shown is still stepped over.
    TByteReader picture(commands_.Bytes(size));
    if (type != 0x03 && type != 0x22) return; // windows of other programs, buttons, media: not shown
    TRun run = Run(TRunKind::Picture);
    run.hotspot = hotspot_;
    run.picture.placement = placement;
    // A leading 0 means the picture is in an internal file: a following 5 names |bm5. Otherwise
    // the bytes that follow are the picture.
    if (picture.U16() == 0)
        run.picture.internalFile = "|bm" + std::to_string(picture.U16());
    else
        run.picture.embedded.assign(picture.Rest().begin(), picture.Rest().end());
    // A picture cut short is left out.
    if (!picture.Failed()) Add(std::move(run));
}

void TRecordParser::EmitString() {
    std::string piece = Utf8From1252(TakeString(text_));
    if (hyphenNext_ && !piece.empty() && piece.front() == '-') piece.replace(0, 1, "\u2011");
    // The mark holds for one string only, whether or not it began with a hyphen.
    hyphenNext_ = false;
    if (!piece.empty()) Add(Run(TRunKind::Text, std::move(piece)));
}

void TRecordParser::Spend(std::size_t& allowance, std::size_t bytes, const char* why) {
    Require(bytes <= allowance, why);
    allowance -= bytes;
}

void TRecordParser::NewParagraph() {
    Spend(reading_.budget, sizeof(TParagraph) + layout_.tabs.size() * sizeof(TTabStop), kFileAllowance);
    out_.push_back(layout_);
}

void TRecordParser::Add(TRun run) {
    Spend(reading_.budget, sizeof(TRun) + run.text.size() + run.picture.embedded.size(), kFileAllowance);
    Spend(reading_.topicText, std::max<std::size_t>(run.text.size(), 1),
          "one of its topics holds more text than a help window shows");
    if (!open_) NewParagraph();
    open_ = true;
    run.font = font_ < reading_.fonts.fonts.size() ? font_ : 0;
    if (run.kind != TRunKind::Picture) run.hotspot = hotspot_;
    out_.back().runs.push_back(std::move(run));
}

/// Ends the open paragraph; one ended before anything was added to it is an empty line.
void TRecordParser::EndParagraph() {
    if (!open_) NewParagraph();
    open_ = false;
}

} // namespace

void AppendRecordParagraphs(const TTopicLink& link, bool nonScrolling, TTextReading& reading,
                            std::vector<TParagraph>& paragraphs) {
    TRecordParser(link, nonScrolling, reading, paragraphs).Parse();
}
