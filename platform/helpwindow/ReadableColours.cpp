#include "ReadableColours.h"

#include <QColor>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The floors the guidelines set for body text and for the parts of a page one acts on.
constexpr double kTextContrast = 4.5;
constexpr double kHotspotContrast = 3.0;

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) +
           0.0722 * Linear(colour.blueF());
}

bool Reaches(const QColor& colour, const QColor& background, double floor) {
    return ContrastRatio(colour, background) >= floor;
}

QColor BlackOrWhite(const QColor& background) {
    return ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                        : QColor(Qt::white);
}

/// The pure green of the level nearest to `green`'s that reaches the floor on the background. One
/// always does: full green stands out from any background darker than 0.2 in luminance, black from
/// any lighter than 0.1.
QColor ReadableHotspot(const QColor& green, const QColor& background) {
    for (int step = 0; step <= 255; ++step)
        for (const int level : {green.green() + step, green.green() - step})
            if (level >= 0 && level <= 255 && Reaches(QColor(0, level, 0), background, kHotspotContrast))
                return QColor(0, level, 0);
    return BlackOrWhite(background);
}

QColor Readable(const QTextCharFormat& format, const QPalette& palette) {
    const QColor colour = format.foreground().color();
    const QColor background = palette.color(QPalette::Base);
    if (format.isAnchor()) return ReadableHotspot(colour, background);
    if (Reaches(colour, background, kTextContrast)) return colour;
    const QColor text = palette.color(QPalette::Text);
    return Reaches(text, background, kTextContrast) ? text : BlackOrWhite(background);
}

struct TRecolour {
    int start = 0;
    int end = 0;
    QColor colour;
};

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

void MakeReadable(QTextDocument& document, const QPalette& palette) {
    // Found first and recoloured after: a change of format may merge the fragments being walked.
    std::vector<TRecolour> recolours;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
            const QTextFragment fragment = piece.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.foreground().style() == Qt::NoBrush || format.isImageFormat()) continue;
            const QColor readable = Readable(format, palette);
            if (readable != format.foreground().color())
                recolours.push_back({fragment.position(), fragment.position() + fragment.length(), readable});
        }
    // One edit, so that the document is laid out once, not once a run.
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const TRecolour& recolour : recolours) {
        cursor.setPosition(recolour.start);
        cursor.setPosition(recolour.end, QTextCursor::KeepAnchor);
        QTextCharFormat colour;
        colour.setForeground(recolour.colour);
        cursor.mergeCharFormat(colour);
    }
    cursor.endEditBlock();
}
