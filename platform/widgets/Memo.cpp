/*
 * Sets up the log view and reaches its lines through the document's text blocks, one block to a
 * line.
 */
#include "Memo.h"

#include <QScrollBar>
#include <QTextBlock>

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    setMaximumBlockCount(kMaxLines);
}

void TMemoLines::Add(const QString& text) {
    memo_.appendPlainText(text);
    added_ = true;
    // Moved explicitly, because appendPlainText follows the end only when the view was already
    // there.
    memo_.verticalScrollBar()->setValue(memo_.verticalScrollBar()->maximum());
}

int TMemoLines::Count() const {
    return added_ ? memo_.document()->blockCount() : 0;
}

QString TMemoLines::operator[](int index) const {
    // An index outside the document finds an invalid block, whose text is empty.
    return memo_.document()->findBlockByNumber(index).text();
}
