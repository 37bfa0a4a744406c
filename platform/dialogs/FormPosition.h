#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

/// Where a window of outer size `size` opens when centred over the outer rectangle `area`: the halves
/// of the differences truncate toward zero, and a negative coordinate becomes 0.
QPoint CenterOver(const QRect& area, const QSize& size);

/// Moves a window that is about to be shown to CenterOver the application's main form; without one,
/// the window system places it. A window's frame is known only once it is shown, so the main form's
/// frame margins stand in for the window's own.
void PlaceAtMainFormCenter(QWidget& window);

/// Moves a window that is about to be shown, at its final size, to CenterOver the screen the main
/// form is on (the window's own without one), its frame counted as above.
void PlaceAtScreenCenter(QWidget& window);
