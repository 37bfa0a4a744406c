/*
 * A plain-text label that resizes and repaints at once, but only when its caption changes.
 */
#include "platform/Label.h"

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    resize(sizeHint());
    repaint();
}
