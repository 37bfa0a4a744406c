/*
 * Builds the same sans-serif face for every family; a height of -11 gives 11 pixels.
 */
#include "DesignFont.h"

#include <cstdlib>

QFont DesignFont(const QString&, int height, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::abs(height));
    font.setBold(bold);
    return font;
}
