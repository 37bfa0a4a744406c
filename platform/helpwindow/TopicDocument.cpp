/*
 * Turns one help topic into the contents of a QTextDocument: each paragraph becomes a block, and
 * its runs go in at one advancing cursor, formatted from the file's font table. Hotspots that lead
 * to a topic become anchors whose URL holds the kind and the topic number; HotspotOf reads that
 * same URL back, so it and LinkOf must change together. Pictures are registered with the document
 * as resources, and the text refers to them by name.
 */
#include "TopicDocument.h"

#include "PictureImages.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

namespace {

// Both schemes must stay lower case: QUrl stores a scheme in lower case, and HotspotOf compares it
// with these exactly.
const QString kJumpScheme = QStringLiteral("jump");
const QString kPopupScheme = QStringLiteral("popup");
// The colour such files' readers have always drawn hotspots in.
const QColor kHotspotColour(0x00, 0x80, 0x00);

/// Lengths in the file are twips; the text lays out in pixels at 96 to the inch.
qreal Pixels(int twips) {
    // 1440 twips to the inch over 96 pixels make 15, so an indent of 720 twips is 48 pixels.
    return twips / 15.0;
}

QTextOption::TabType TabTypeOf(TTabKind kind) {
    switch (kind) {
    case TTabKind::Right:
        return QTextOption::RightTab;
    case TTabKind::Centre:
        return QTextOption::CenterTab;
    case TTabKind::Left:
        break;
    }
    return QTextOption::LeftTab;
}

Qt::Alignment AlignmentOf(TAlignment alignment) {
    switch (alignment) {
    case TAlignment::Right:
        return Qt::AlignRight;
    case TAlignment::Centre:
        return Qt::AlignHCenter;
    case TAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

/// The file counts tab stops from where the paragraph's indents count from, so that a hanging list
/// item's tab meets its left indent; Qt counts them from the start of each line. They are moved to
/// the first line's start, which is where lists put their tabs; a line after a line break, which
/// starts at the left indent, has them off by the first line's indent.
QList<QTextOption::Tab> TabStops(const TParagraph& paragraph) {
    const int firstLineStart = paragraph.leftIndent + paragraph.firstLineIndent;
    QList<QTextOption::Tab> tabs;
    // Stops at or before the first line's start would come out at zero or below and are dropped.
    // With a left indent of 360 and a first-line indent of -360 that start is 0, so a stop at 360
    // lands at 24 pixels, level with the left margin.
    for (const TTabStop& stop : paragraph.tabs)
        if (stop.position > firstLineStart)
            tabs.append(QTextOption::Tab(Pixels(stop.position - firstLineStart), TabTypeOf(stop.kind)));
    return tabs;
}

QTextBlockFormat BlockFormat(const TParagraph& paragraph) {
    QTextBlockFormat format;
    format.setAlignment(AlignmentOf(paragraph.alignment));
    format.setLeftMargin(Pixels(paragraph.leftIndent));
    format.setRightMargin(Pixels(paragraph.rightIndent));
    format.setTextIndent(Pixels(paragraph.firstLineIndent));
    format.setTopMargin(Pixels(paragraph.spaceBefore));
    format.setBottomMargin(Pixels(paragraph.spaceAfter));
    // A minimum, so that a taller font or picture still gets the height it needs; zero or less
    // leaves Qt's own line height.
    if (paragraph.lineSpacing > 0)
        format.setLineHeight(Pixels(paragraph.lineSpacing), QTextBlockFormat::MinimumHeight);
    format.setTabPositions(TabStops(paragraph));
    return format;
}

QTextCharFormat CharFormat(const THelpFont& font) {
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdString(font.face)});
    if (font.family == TFontFamily::Modern) format.setFontStyleHint(QFont::Monospace);
    format.setFontPointSize(font.pointSize > 0 ? font.pointSize : 10);
    format.setFontWeight(font.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.italic);
    format.setFontUnderline(font.underline);
    format.setFontStrikeOut(font.strikeOut);
    format.setForeground(QColor::fromRgb(font.colour));
    return format;
}

void MarkHotspot(QTextCharFormat& format, const std::optional<THotspot>& hotspot) {
    // A hotspot that leads to no topic gets no link and keeps the look of its font.
    const std::optional<QUrl> link = hotspot ? LinkOf(*hotspot) : std::nullopt;
    if (!link) return;
    format.setAnchor(true);
    format.setAnchorHref(link->toString());
    format.setForeground(kHotspotColour);
    format.setUnderlineStyle(hotspot->kind == THotspotKind::Popup ? QTextCharFormat::DotLine
                                                                  : QTextCharFormat::SingleUnderline);
}

void InsertPicture(QTextCursor& cursor, const TRun& run, const QTextCharFormat& around,
                   TPictureImages& pictures) {
    const TPictureImages::TShown shown = pictures.Image(run.picture);
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl(shown.name), shown.image);
    QTextImageFormat format;
    // Carries a hotspot's anchor over to the picture, so that a picture inside a hotspot is a link
    // as well.
    format.merge(around);
    format.setName(shown.name);
    format.setWidth(shown.size.width());
    format.setHeight(shown.size.height());
    if (!shown.problem.isEmpty()) format.setToolTip(shown.problem);
    switch (run.picture.placement) {
    case TPicturePlacement::Left:
        return cursor.insertImage(format, QTextFrameFormat::FloatLeft);
    case TPicturePlacement::Right:
        return cursor.insertImage(format, QTextFrameFormat::FloatRight);
    case TPicturePlacement::Inline:
        return cursor.insertImage(format);
    }
}

void InsertRun(QTextCursor& cursor, const THelpFile& file, const TRun& run, TPictureImages& pictures) {
    const std::vector<THelpFont>& fonts = file.Fonts();
    // An index past the table, such as 9 among 4 fonts, falls back to font 0, so the table must
    // hold at least one.
    QTextCharFormat format = CharFormat(fonts[run.font < fonts.size() ? run.font : 0]);
    // Has to follow CharFormat: the colour and underline of a hotspot replace those of the font.
    MarkHotspot(format, run.hotspot);
    switch (run.kind) {
    case TRunKind::Text:
        return cursor.insertText(QString::fromStdString(run.text), format);
    case TRunKind::LineBreak:
        // A line separator breaks the line within the block; a newline would start another block,
        // with its own spacing and first-line indent.
        return cursor.insertText(QString(QChar::LineSeparator), format);
    case TRunKind::Tab:
        return cursor.insertText(QStringLiteral("\t"), format);
    case TRunKind::Picture:
        return InsertPicture(cursor, run, format, pictures);
    }
}

} // namespace

std::optional<QUrl> LinkOf(const THotspot& hotspot) {
    if (!hotspot.topic) return std::nullopt;
    QUrl link;
    link.setScheme(hotspot.kind == THotspotKind::Popup ? kPopupScheme : kJumpScheme);
    // A popup hotspot to topic 12 becomes "popup:12".
    link.setPath(QString::number(*hotspot.topic));
    return link;
}

std::optional<THotspotLink> HotspotOf(const QUrl& link) {
    bool number = false;
    // The whole path must be a number: an empty one or "12a" leaves `number` false. The result is
    // not compared with the topics a file has.
    const std::size_t topic = link.path().toULongLong(&number);
    if (!number) return std::nullopt;
    if (link.scheme() == kJumpScheme) return THotspotLink{THotspotKind::Jump, topic};
    if (link.scheme() == kPopupScheme) return THotspotLink{THotspotKind::Popup, topic};
    return std::nullopt;
}

void BuildTopicDocument(QTextDocument& document, const THelpFile& file, const TTopic& topic,
                        TPictureImages& pictures) {
    document.clear();
    QTextCursor cursor(&document);
    // One edit: a document on screen is laid out once at its end, not after every run.
    cursor.beginEditBlock();
    // A cleared document still holds one empty block. The first paragraph takes that block over,
    // as inserting one for it would leave a blank line on top.
    bool first = true;
    for (const TParagraph& paragraph : topic.paragraphs) {
        if (first)
            cursor.setBlockFormat(BlockFormat(paragraph));
        else
            cursor.insertBlock(BlockFormat(paragraph));
        first = false;
        for (const TRun& run : paragraph.runs)
            InsertRun(cursor, file, run, pictures);
    }
    cursor.endEditBlock();
}
