/*
 * Keeps an image that is created on demand and paints it from the top-left corner, masked when
 * transparent.
 */
#include "Image.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

QImage& TImage::Canvas() {
    if (canvas_.isNull()) {
        // The size is taken at this point; resizing the control later does not resize the canvas.
        canvas_ = QImage(size(), QImage::Format_RGB32);
        canvas_.fill(Qt::white);
    }
    update();
    return canvas_;
}

void TImage::paintEvent(QPaintEvent*) {
    if (canvas_.isNull()) return;
    QPixmap picture = QPixmap::fromImage(canvas_);
    if (transparent_)
        picture.setMask(
            picture.createMaskFromColor(canvas_.pixelColor(0, canvas_.height() - 1), Qt::MaskInColor));
    QPainter(this).drawPixmap(0, 0, picture);
}
