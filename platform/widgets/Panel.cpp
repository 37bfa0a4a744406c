/*
 * Fills the panel with its background role and draws the raised bevel as four one-pixel strips in
 * palette colours.
 */
#include "Panel.h"

#include "SystemColors.h"

#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(clBtnFace);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
    bevelOuter_ = bevel;
    update();
}

void TPanel::paintEvent(QPaintEvent*) {
    if (bevelOuter_ == bvNone) return;
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r.left(), r.top(), r.width(), 1, palette().color(clBtnHighlight));
    painter.fillRect(r.left(), r.top(), 1, r.height(), palette().color(clBtnHighlight));
    // Painted after the light edges, so the dark ones take the top-right and bottom-left corner
    // pixels.
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, palette().color(clBtnShadow));
    painter.fillRect(r.right(), r.top(), 1, r.height(), palette().color(clBtnShadow));
}
