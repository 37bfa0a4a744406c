#pragma once

class QColor;
class QPalette;
class QTextDocument;

/// The contrast of two colours as the accessibility guidelines (WCAG 2.x, "contrast ratio") define
/// it, from their relative luminance: from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

/// Makes the text of a topic readable on the background the palette draws it on (Base): a run keeps
/// the colour the help file gave it where that reaches 4.5:1, else takes the palette's text colour;
/// a hotspot keeps its green where that reaches 3:1, else takes the green nearest to it that does.
/// Where the palette's text colour falls short too, black or white, whichever stands out more. Under
/// the light palettes the files were written for, nothing changes.
void MakeReadable(QTextDocument& document, const QPalette& palette);
