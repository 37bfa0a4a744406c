/*
 * Finds the hotspots of a topic document and presents each to the accessibility bridge as a link.
 * TopicLinkRanges collects them as character ranges; a TTopicLinkAccessible keeps one range and
 * turns it back into a cursor when asked for its place or pressed. The ranges are plain positions,
 * so they hold only for the contents they were read from.
 */
#include "TopicLinkAccessible.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

std::vector<TTopicLinkRange> TopicLinkRanges(const QTextDocument& document) {
    std::vector<TTopicLinkRange> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty()) continue;
            // A change of font splits a hotspot into several fragments; those that touch and share
            // a target are joined, [10, 14) and [14, 20) becoming [10, 20). Across a paragraph end
            // they stay apart, since the block separator takes up a position between them.
            if (!links.empty() && links.back().end == fragment.position() &&
                links.back().href == format.anchorHref()) {
                links.back().end += fragment.length();
                links.back().text += fragment.text();
                continue;
            }
            links.push_back({fragment.position(), fragment.position() + fragment.length(), fragment.text(),
                             format.anchorHref()});
        }
    return links;
}

QTextCursor TopicRunAt(const QTextBrowser& text, int offset) {
    const QTextBlock block = text.document()->findBlock(offset);
    for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
        const QTextFragment fragment = piece.fragment();
        if (fragment.contains(offset))
            return TopicLinkCursor(text, fragment.position(), fragment.position() + fragment.length());
    }
    // The paragraph's end, which no fragment holds.
    return TopicLinkCursor(text, offset, offset + 1);
}

QTextCursor TopicLinkCursor(const QTextBrowser& text, int start, int end) {
    // The count includes the final paragraph separator, so an empty document has 1 and its last
    // position is 0. QTextCursor refuses positions beyond that.
    const int last = text.document()->characterCount() - 1;
    QTextCursor cursor(text.document());
    cursor.setPosition(std::clamp(start, 0, last));
    cursor.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    return cursor;
}

TTopicLinkAccessible::TTopicLinkAccessible(QTextBrowser& text, TTopicLinkRange range)
    : text_(&text), range_(std::move(range)) {}

QWindow* TTopicLinkAccessible::window() const {
    return text_ ? text_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TTopicLinkAccessible::parent() const {
    return text_ ? QAccessible::queryAccessibleInterface(text_.data()) : nullptr;
}

QString TTopicLinkAccessible::text(QAccessible::Text kind) const {
    return kind == QAccessible::Name ? range_.text : QString();
}

QRect TTopicLinkAccessible::rect() const {
    if (!text_) return {};
    // Empty selections give the caret's rectangle at either end; a link wrapped over two lines
    // gets the box around both carets.
    const QRect first = text_->cursorRect(TopicLinkCursor(*text_, range_.start, range_.start));
    const QRect last = text_->cursorRect(TopicLinkCursor(*text_, range_.end, range_.end));
    QRect area = first.united(last);
    // cursorRect answers in viewport coordinates, so the viewport does the mapping, not the widget
    // around it.
    area.moveTopLeft(text_->viewport()->mapToGlobal(area.topLeft()));
    return area;
}

QAccessible::State TTopicLinkAccessible::state() const {
    QAccessible::State state;
    if (!text_) {
        state.invalid = true;
        return state;
    }
    state.focusable = state.linked = true;
    const QTextCursor cursor = text_->textCursor();
    // Only a selection of exactly this range counts, whichever end the caret is at.
    state.focused =
        text_->hasFocus() && cursor.selectionStart() == range_.start && cursor.selectionEnd() == range_.end;
    return state;
}

void* TTopicLinkAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters: the action interface is the second base, at another address than `this`.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

// Pressed as the keys do: the hotspot selected, then followed.
void TTopicLinkAccessible::doAction(const QString& action) {
    if (!text_ || action != pressAction()) return;
    text_->setTextCursor(TopicLinkCursor(*text_, range_.start, range_.end));
    // Comes last, because a slot may replace the topic this link belongs to.
    emit text_->anchorClicked(QUrl(range_.href));
}
