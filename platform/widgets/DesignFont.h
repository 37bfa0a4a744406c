#pragma once

#include <QFont>
#include <QString>

/// The font that stands in on this desktop for a face of the form designs, at the design's
/// character height in pixels (`height` negative, as the designs store it). "MS Sans Serif" and
/// "Arial" both become Liberation Sans, which shares Arial's metrics.
QFont DesignFont(const QString& designFamily, int height, bool bold = false);
