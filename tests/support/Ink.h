#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <cstdlib>

/// A palette in which the window-text and button-text colours differ in hue, so that a drawing
/// shows which of the two it took.
inline QPalette TellingTextPalette(QPalette palette) {
    palette.setColor(QPalette::WindowText, QColor(200, 0, 0));
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 200));
    return palette;
}

/// The hue of what `widget` draws on its ground (the colour of its top-left pixel): that of the
/// pixel farthest from the ground. Smoothed text blends its ink with the ground, which keeps the
/// ink's hue on a grey ground.
inline int InkHue(QWidget& widget) {
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor ground = image.pixelColor(0, 0);
    const auto distance = [&ground](const QColor& c) {
        return std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
               std::abs(c.blue() - ground.blue());
    };
    QColor ink = ground;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (distance(image.pixelColor(x, y)) > distance(ink)) ink = image.pixelColor(x, y);
    return ink.hue();
}
