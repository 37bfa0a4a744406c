#pragma once

#include <QImage>
#include <QWidget>

/// An image control without a picture of its own: it shows its canvas. When transparent, every pixel
/// of the colour of the canvas's bottom-left pixel is left undrawn, so the parent shows through.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    void SetTransparent(bool transparent);

    /// The picture to draw on, created at the control's size and all white on first use. Each call
    /// schedules a repaint, since the caller is about to draw.
    QImage& Canvas();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage canvas_;
    bool transparent_ = false;
};
