#include "Label.h"

#include "SystemColors.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int LineFlags =
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextExpandTabs;

} // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setAutoFillBackground(true);
    // Named, not derived: Qt would pick the button-text colour on a button-face parent.
    setForegroundRole(clWindowText);
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    resize(sizeHint());
    repaint();
}

QStringList TLabel::Lines(const QString& caption) {
    // An empty text, or a lone mnemonic mark, still takes one line of the font's height.
    QString text = caption;
    if (text.isEmpty() || text == u"&") text += u' ';
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // A break at the very end closes the last line; it does not open another.
    if (start < text.size()) lines.append(text.mid(start));
    return lines;
}

QSize TLabel::sizeHint() const {
    const QStringList lines = Lines(text());
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, fontMetrics().size(LineFlags, line).width());
    return {width, int(lines.size()) * fontMetrics().height()};
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) resize(sizeHint());
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const int lineHeight = fontMetrics().height();
    int top = 0;
    for (const QString& line : Lines(text())) {
        painter.drawText(QRect(0, top, width(), lineHeight), LineFlags, line);
        top += lineHeight;
    }
}
