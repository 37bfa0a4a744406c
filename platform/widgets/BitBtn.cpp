/*
 * Makes a push button that can close the dialog around it. SetKind stores the kind and sets
 * caption, glyph and default state from it. A click runs CloseDialog, which turns the kind into a
 * result through ModalResult and ends the dialog with it.
 */
#include "BitBtn.h"

#include <QDialog>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int glyphSize = 16;

/// Draws one glyph: a thick stroke along `path` in `colour` on a transparent square.
QIcon StrokeGlyph(const QPainterPath& path, const QColor& colour) {
    QPixmap pixmap(glyphSize, glyphSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    return QIcon(pixmap);
}

QIcon CheckMark() {
    QPainterPath path;
    path.moveTo(2.5, 8.5);
    path.lineTo(6.5, 12.5);
    path.lineTo(13.5, 3.5);
    return StrokeGlyph(path, QColor(0, 128, 0));
}

QIcon Cross() {
    QPainterPath path;
    path.moveTo(3.5, 3.5);
    path.lineTo(12.5, 12.5);
    path.moveTo(12.5, 3.5);
    path.lineTo(3.5, 12.5);
    return StrokeGlyph(path, QColor(200, 0, 0));
}

} // namespace

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    setIconSize(QSize(glyphSize, glyphSize));
    // Connected in the constructor, so the dialog's done() runs before click handlers that are
    // connected later.
    connect(this, &QPushButton::clicked, this, &TBitBtn::CloseDialog);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    switch (kind) {
    case bkOK:
        setText(QStringLiteral("OK"));
        setIcon(CheckMark());
        break;
    case bkCancel:
        setText(QStringLiteral("Cancel"));
        setIcon(Cross());
        break;
    // The caption and glyph stay as they are, even those set by an earlier stock kind.
    case bkCustom:
        break;
    }
    setDefault(kind == bkOK);
}

TModalResult TBitBtn::ModalResult() const {
    switch (kind_) {
    case bkOK:
        return mrOk;
    case bkCancel:
        return mrCancel;
    case bkCustom:
        break;
    }
    return mrNone;
}

void TBitBtn::CloseDialog() {
    // window() is the top-level widget, so a button whose window is no QDialog closes nothing.
    auto* dialog = qobject_cast<QDialog*>(window());
    if (dialog && ModalResult() != mrNone) dialog->done(ModalResult());
}
