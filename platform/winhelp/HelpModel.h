#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a help file shows, as plain values: text is UTF-8 (converted from the file's Windows-1252),
// lengths are twips (1/20 point), and every index here is valid in the file it came from.

enum class TFontFamily { Unknown, Modern, Roman, Swiss, Script, Decorative };

struct THelpFont {
    std::string face;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    TFontFamily family = TFontFamily::Unknown; // Modern is fixed pitch
    std::uint32_t colour = 0;                  // 0xRRGGBB
};

enum class THotspotKind { Jump, Popup };

/// Where a hotspot leads. `topic` is absent when the target is not a topic of this file (another
/// file, a secondary window's file, a context that is not defined, a macro that does more than jump);
/// `target` then says what it was, for showing.
struct THotspot {
    THotspotKind kind = THotspotKind::Jump;
    std::optional<std::size_t> topic;
    std::string target;
};

enum class TPicturePlacement { Inline, Left, Right };

/// A picture in the text: either an internal file ("|bm3") or bytes embedded in the topic, both in
/// the segmented picture format. The reader does not decode pictures.
struct TPictureRef {
    TPicturePlacement placement = TPicturePlacement::Inline;
    std::string internalFile;           // empty when embedded
    std::vector<std::uint8_t> embedded; // the picture file's bytes when embedded
};

enum class TRunKind { Text, LineBreak, Tab, Picture };

/// One piece of a paragraph. Text runs hold no line breaks or tabs; a non-breaking space is U+00A0,
/// a non-breaking hyphen U+2011. `font` indexes THelpFile::Fonts().
struct TRun {
    TRunKind kind = TRunKind::Text;
    std::string text;
    std::size_t font = 0;
    std::optional<THotspot> hotspot; // on text and pictures
    TPictureRef picture;             // for Picture runs
};

enum class TAlignment { Left, Right, Centre };
enum class TTabKind { Left, Right, Centre };

struct TTabStop {
    int position = 0;
    TTabKind kind = TTabKind::Left;
};

struct TParagraph {
    TAlignment alignment = TAlignment::Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstLineIndent = 0; // relative to leftIndent, may be negative
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // 0: single
    bool nonScrolling = false;
    std::vector<TTabStop> tabs;
    std::vector<TRun> runs;
};

struct TTopic {
    std::string title;
    std::uint32_t offset = 0; // the file's own address of the topic's start
    std::optional<std::size_t> browsePrevious;
    std::optional<std::size_t> browseNext;
    std::vector<std::string> entryMacros; // run on opening; the reader only reports them
    std::vector<TParagraph> paragraphs;
};

/// One entry of the keyword index, in the file's (alphabetical) order.
struct TKeyword {
    std::string word;
    std::vector<std::size_t> topics;
};
